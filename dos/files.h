#pragma once
// Drive C: on a host directory. DOS names (8.3, case-insensitive, backslash
// or slash, "." and ".." within the drive) resolve to host paths inside the
// root and nowhere else: a name that climbs above the root, a host entry
// that is a symbolic link (or anything but a file or directory), and a host
// name that is not a valid upper- or lower-case 8.3 name are not reachable.
// Valid name characters are printable ASCII but for "*+,/:;<=>?[\]| and
// blank; a longer name or extension is cut to 8 and 3 characters, as DOS
// does. New entries get upper-case names.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A DOS path split and checked: the components below the root, upper case.
struct DosPath {
    uint16_t error = 0;                   // 0, or kPathNotFound / kFileNotFound / kInvalidDrive
    std::vector<std::string> components;  // e.g. {"SUB", "FILE.TXT"}
    bool too_long = false;                // the error is kPathNotFound for kLongestDirectory
    std::string text() const;             // "C:\SUB\FILE.TXT"
};

// The longest path of a directory after "C:\", as DOS keeps it: the current
// directory's 67 bytes hold "C:\", these characters and a NUL. A path whose
// directories are longer names nothing DOS can reach.
constexpr size_t kLongestDirectory = 63;
// Whether the first `count` components, as a directory's path, fit it.
bool directory_fits(const std::vector<std::string>& components, size_t count);

// Splits and normalises `name` against the current directory `current`
// ("\" or "\SUB"): drive letter (only C:), separators, "." and "..",
// 8.3 truncation as DOS does it. Wildcards are allowed in the last
// component only when `allow_wildcards`. A path whose directories do not
// fit kLongestDirectory is refused (kPathNotFound, too_long).
DosPath parse_dos_path(std::string_view name, std::string_view current, bool allow_wildcards = false);

// Whether the component `name` (upper case) names a device, in any
// directory and with any extension: CON, NUL, AUX, PRN, CLOCK$, COM1-4,
// LPT1-2.
bool is_device_name(std::string_view name);

// Whether `name` is a valid 8.3 file name component (upper or lower case).
bool valid_component(std::string_view name, bool allow_wildcards = false);

// "NAME.EXT" as the 11 bytes of an FCB name, name and extension padded with
// blanks; '*' fills the rest of its part with '?'. "." and ".." stand as they
// are.
std::string fcb_form(std::string_view name);

// Writes `name` in the host directory `directory` whole or not at all:
// through a fresh temporary file that cannot follow a link or reuse an
// existing name, renamed over the old one inside that directory.
bool replace_host_file(const std::filesystem::path& directory, const std::string& name,
                       std::string_view content);

class HostDrive {
public:
    explicit HostDrive(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    // The host path of an existing entry (file or directory), matched
    // without regard to case; nothing for a missing one or an escape.
    std::optional<std::filesystem::path> find(const std::vector<std::string>& components) const;
    // The host path a new entry of that name would get in its (existing)
    // directory: an existing entry's own name, or the upper-case name.
    std::optional<std::filesystem::path> place(const std::vector<std::string>& components) const;
    // The 8.3 entries of a directory, upper case, sorted; not "." or "..".
    std::vector<std::string> list(const std::vector<std::string>& directory) const;
    // The same with each one's host path, as find() would give it: read in
    // one pass over the directory.
    struct Entry {
        std::string name;
        std::filesystem::path host;
    };
    std::vector<Entry> entries(const std::vector<std::string>& directory) const;

    // For the host and the scenario runner: DOS names from the root.
    bool write_file(std::string_view dos_name, std::string_view content);  // makes directories
    std::optional<std::string> read_file(std::string_view dos_name) const;
    std::optional<std::filesystem::path> host_path(std::string_view dos_name) const;

private:
    std::filesystem::path root_;
};

}  // namespace dos
