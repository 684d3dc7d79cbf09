// DOS names and drive C: on a host directory.

#include "dos/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "dos/errors.h"

namespace dos {

namespace fs = std::filesystem;

namespace {
// Works in two stages. Parsing is pure text work: parse_dos_path turns a typed name into
// upper-case 8.3 components and never touches the disk. HostDrive then walks those components down
// from root_, one directory at a time, and match_entry picks the host entry for each. place()
// builds on find() to choose where a new entry goes, write_file() uses both before handing over to
// replace_host_file(), and entries() must make the same choice as match_entry when host names
// differ only in case.
constexpr size_t kNameChars = 8;
constexpr size_t kExtensionChars = 3;
constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";
constexpr int kTemporaryAttempts = 100;

// One write() may take only part of the data, so the loop drops what was written and goes on. An
// interrupted call is retried; a result of zero counts as failure, since repeating it might never
// end. Empty content succeeds without a call.
bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string upper(std::string_view text) {
    std::string result(text);
    // toupper is only defined for unsigned char values and EOF, so a negative char has to be
    // converted first.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The dot is not refused here: callers split at the first dot and check for a second one
// themselves. Bytes from 0x7F up fail the range test, which is why the character is compared
// unsigned.
bool valid_char(char c, bool allow_wildcards) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return false;
    if (allow_wildcards && (c == '*' || c == '?')) return true;
    return kForbidden.find(c) == std::string_view::npos;
}

// Cuts the name and extension parts to 8 and 3 characters, as DOS does
// with a longer name; nothing when a part is not made of valid characters.
std::optional<std::string> normalise_component(std::string_view text, bool allow_wildcards) {
    size_t dot = text.find('.');
    std::string_view name = text.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    // ".TXT" has no name part and "A.B.C" has a second dot; neither can be cut to an 8.3 name.
    if (name.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
    for (char c : name)
        if (!valid_char(c, allow_wildcards)) return std::nullopt;
    for (char c : extension)
        if (!valid_char(c, allow_wildcards)) return std::nullopt;
    // Cutting comes after the checks, so a bad character beyond the eighth still refuses the whole
    // name. "longfilename.text" becomes "LONGFILE.TEX", and "readme." becomes "README", because an
    // empty extension adds no dot.
    std::string result = upper(name.substr(0, kNameChars));
    if (!extension.empty()) {
        result += '.';
        result += upper(extension.substr(0, kExtensionChars));
    }
    return result;
}

// The result has at least one part, and separators side by side give empty ones: "A\\B" with two
// separators yields "A", "", "B". parse_dos_path relies on this to see a trailing separator and to
// refuse an empty part in the middle.
std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    parts.push_back(current);
    return parts;
}

// symlink_status looks at the entry itself, so a link to a file or directory is reported as a link
// and fails both tests.
bool is_plain_entry(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec) return false;
    return fs::is_regular_file(status) || fs::is_directory(status);
}
}  // namespace

bool is_device_name(std::string_view name) {
    static constexpr std::string_view kDevices[] = {"CON",  "NUL",  "AUX",  "PRN",  "CLOCK$", "COM1",
                                                     "COM2", "COM3", "COM4", "LPT1", "LPT2"};
    // Only the part before the first dot counts, so "NUL.TXT" is compared as "NUL". The comparison
    // is exact, so a lower-case name would not match.
    std::string_view base = name.substr(0, name.find('.'));
    return std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices);
}

// Unlike normalise_component this cuts nothing: a host file called "longfilename.txt" is refused,
// not shown under a shortened name. It also refuses "." and "..", whose base is empty, and
// HostDrive::find relies on that.
bool valid_component(std::string_view name, bool allow_wildcards) {
    if (name.empty()) return false;
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > kNameChars || extension.size() > kExtensionChars) return false;
    // "README." is refused because parsing never produces a trailing dot, so no DOS name could
    // match it.
    if (dot != std::string_view::npos && extension.empty()) return false;
    if (extension.find('.') != std::string_view::npos) return false;
    for (char c : base)
        if (!valid_char(c, allow_wildcards)) return false;
    for (char c : extension)
        if (!valid_char(c, allow_wildcards)) return false;
    return true;
}

std::string fcb_form(std::string_view name) {
    std::string result(kNameChars + kExtensionChars, ' ');
    // Splitting at the dot would leave the base empty and lose these two names, so they are copied
    // in directly.
    if (name == "." || name == "..") {
        std::copy(name.begin(), name.end(), result.begin());
        return result;
    }
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    auto fill = [&](std::string_view part, size_t start, size_t width) {
        for (size_t i = 0; i < width && i < part.size(); ++i) {
            if (part[i] == '*') {
                std::fill(result.begin() + static_cast<long>(start + i),
                          result.begin() + static_cast<long>(start + width), '?');
                return;
            }
            result[start + i] = part[i];
        }
    };
    fill(base, 0, kNameChars);
    fill(extension, kNameChars, kExtensionChars);
    return result;
}

std::string DosPath::text() const {
    std::string result = "C:";
    // The root has no components, so the loop would leave a bare "C:", which means the current
    // directory.
    if (components.empty()) return result + "\\";
    for (const std::string& part : components) result += "\\" + part;
    return result;
}

// Counts one separator between neighbours but none before the first: "SUB\DIR" is 3 + 1 + 3 = 7.
// Five full 8.3 names of 12 characters make 60 + 4 = 64 and no longer fit.
bool directory_fits(const std::vector<std::string>& components, size_t count) {
    size_t length = 0;
    for (size_t i = 0; i < count && i < components.size(); ++i)
        length += components[i].size() + (i > 0 ? 1 : 0);
    return length <= kLongestDirectory;
}

DosPath parse_dos_path(std::string_view name, std::string_view current, bool allow_wildcards) {
    DosPath result;
    if (name.empty()) {
        result.error = error::kFileNotFound;
        return result;
    }
    if (name.size() >= 2 && name[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(name[0])) != 'C') {
            result.error = error::kPathNotFound;
            return result;
        }
        // The drive letter alone does not make a path absolute: "C:FILE" still starts from the
        // current directory.
        name.remove_prefix(2);
    }
    bool absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');
    if (!absolute) {
        // `current` must come without a drive letter and already be in 8.3 form, as its parts are
        // only put in upper case, not checked. The empty part before its leading separator is
        // skipped.
        for (const std::string& part : split_components(current))
            if (!part.empty()) result.components.push_back(upper(part));
    } else {
        name.remove_prefix(1);
    }
    // Nothing is left after "C:" or "\", which then stand for the current directory and the root,
    // without an error.
    std::vector<std::string> parts = name.empty() ? std::vector<std::string>{} : split_components(name);
    // A trailing separator names the directory itself.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        // A bad last part means the file is not found; a bad part before it means the path to it
        // is not.
        uint16_t refusal = last ? error::kFileNotFound : error::kPathNotFound;
        if (part == ".") continue;
        if (part == "..") {
            // Climbing above the root is an error even as the last part, not a silent stay at the
            // root.
            if (result.components.empty()) {
                result.error = error::kPathNotFound;
                return result;
            }
            result.components.pop_back();
            continue;
        }
        std::optional<std::string> component = normalise_component(part, allow_wildcards && last);
        if (!component) {
            result.error = refusal;
            return result;
        }
        result.components.push_back(*component);
    }
    // All but the last component count as directories, even if the last one also names a
    // directory. On this error the components stay filled in, so callers must test `error` before
    // using them.
    const size_t directories = result.components.empty() ? 0 : result.components.size() - 1;
    if (!directory_fits(result.components, directories)) {
        result.error = error::kPathNotFound;
        result.too_long = true;
    }
    return result;
}

// ---- HostDrive ----

HostDrive::HostDrive(fs::path root) {
    // Links in the root path itself are resolved once here, so the root may be given through a
    // link while links below it stay invisible. If that fails, the path is kept as given.
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(root, ec);
    root_ = ec ? root : canonical;
}

namespace {
// The host entry of `directory` that DOS sees as `component`: an exact
// match first, then any that differs only in case.
std::optional<fs::path> match_entry(const fs::path& directory, const std::string& component) {
    // `component` must be upper case, since the scan compares it with the upper-cased host name.
    std::error_code ec;
    fs::path exact = directory / component;
    if (is_plain_entry(exact)) return exact;
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!valid_component(name) || upper(name) != component) continue;
        if (is_plain_entry(it->path())) candidates.push_back(it->path());
    }
    if (candidates.empty()) return std::nullopt;
    // Directory order is unspecified, so sorting makes the pick repeatable: of "Read.me" and
    // "read.me", "Read.me" comes first.
    std::sort(candidates.begin(), candidates.end());
    return candidates.front();
}
}  // namespace

// An empty list gives root_ without checking that it exists, which is why place() and entries()
// test for a directory afterwards.
std::optional<fs::path> HostDrive::find(const std::vector<std::string>& components) const {
    fs::path current = root_;
    for (size_t i = 0; i < components.size(); ++i) {
        // Callers may pass components that never went through parsing. This check keeps "..",
        // separators and wildcards from being joined to a host path.
        if (!valid_component(components[i])) return std::nullopt;
        std::optional<fs::path> next = match_entry(current, components[i]);
        if (!next) return std::nullopt;
        std::error_code ec;
        // An entry on the way must be a directory; only the last may be a file.
        if (i + 1 < components.size() && !fs::is_directory(fs::symlink_status(*next, ec))) return std::nullopt;
        current = *next;
    }
    return current;
}

std::optional<fs::path> HostDrive::place(const std::vector<std::string>& components) const {
    // The root has no name of its own to create, so an empty list gives nothing.
    if (components.empty() || !valid_component(components.back())) return std::nullopt;
    std::vector<std::string> parent(components.begin(), components.end() - 1);
    std::optional<fs::path> directory = find(parent);
    std::error_code ec;
    if (!directory || !fs::is_directory(fs::symlink_status(*directory, ec))) return std::nullopt;
    if (std::optional<fs::path> existing = match_entry(*directory, components.back())) return existing;
    // A name taken by something DOS cannot see (a link, a device) is not
    // DOS's to create over.
    fs::path fresh = *directory / upper(components.back());
    // The status is that of the entry itself, so a link whose target is missing still counts as
    // taken.
    if (fs::exists(fs::symlink_status(fresh, ec))) return std::nullopt;
    return fresh;
}

std::vector<std::string> HostDrive::list(const std::vector<std::string>& directory) const {
    std::vector<std::string> names;
    for (Entry& entry : entries(directory)) names.push_back(std::move(entry.name));
    return names;
}

// A missing directory, or a path that names a file, gives an empty list, the same as a directory
// without visible entries. A read error ends the scan and keeps what was found so far.
std::vector<HostDrive::Entry> HostDrive::entries(const std::vector<std::string>& directory) const {
    std::vector<Entry> found;
    std::optional<fs::path> host = find(directory);
    std::error_code ec;
    if (!host || !fs::is_directory(fs::symlink_status(*host, ec))) return found;
    for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!valid_component(name) || !is_plain_entry(it->path())) continue;
        found.push_back({upper(name), it->path()});
    }
    // Of host names that differ only in case, the one find() takes: the
    // upper-case one, else the first in order.
    auto exact = [](const Entry& entry) { return entry.host.filename() == entry.name; };
    // Sorting by name first puts duplicates side by side, as unique() needs, and the preferred one
    // leads its group. With "a.txt" and "A.TXT" on the host, both named "A.TXT", the second sorts
    // first and is kept.
    std::sort(found.begin(), found.end(), [&](const Entry& a, const Entry& b) {
        if (a.name != b.name) return a.name < b.name;
        if (exact(a) != exact(b)) return exact(a);
        return a.host < b.host;
    });
    found.erase(std::unique(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name == b.name; }),
                found.end());
    return found;
}

std::optional<fs::path> HostDrive::host_path(std::string_view dos_name) const {
    DosPath path = parse_dos_path(dos_name, "\\");
    if (path.error) return std::nullopt;
    return find(path.components);
}

// Missing directories are made from the top down, since place() needs an existing parent. Those
// already made stay if a later step fails.
bool HostDrive::write_file(std::string_view dos_name, std::string_view content) {
    DosPath path = parse_dos_path(dos_name, "\\");
    if (path.error || path.components.empty()) return false;
    std::vector<std::string> directory;
    for (size_t i = 0; i + 1 < path.components.size(); ++i) {
        directory.push_back(path.components[i]);
        // A plain file in a directory's position also passes here; the next place() refuses it,
        // because its parent is not a directory.
        if (find(directory)) continue;
        std::optional<fs::path> fresh = place(directory);
        std::error_code ec;
        if (!fresh || !fs::create_directory(*fresh, ec)) return false;
    }
    std::optional<fs::path> target = place(path.components);
    std::error_code ec;
    if (!target || fs::is_directory(fs::symlink_status(*target, ec))) return false;
    // An existing file keeps its host spelling: writing "README.TXT" replaces "readme.txt" under
    // that name and adds no second file.
    return replace_host_file(target->parent_path(), target->filename().string(), content);
}

bool replace_host_file(const fs::path& directory, const std::string& name, std::string_view content) {
    // Written beside the target and moved over it, so a failed write leaves
    // the old content whole. The directory is held open, so the file and
    // the rename stay in it; the temporary file is new (it follows no link
    // and takes over no file), under a name of its own that is no 8.3
    // name, so DOS never sees it.
    int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    // The atomic counter gives threads of this process different names, while the process id and
    // salt keep names of other processes apart.
    static std::atomic<uint32_t> serial{0};
    static const uint32_t salt = std::random_device{}();
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        // For README.TXT this is of the form ".README.TXT.1234-567-0.new~". The leading dot leaves
        // the base empty, so valid_component refuses it.
        std::string temporary = "." + name + "." + std::to_string(::getpid()) + "-" +
                                std::to_string(salt) + "-" + std::to_string(serial++) + ".new~";
        int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
        // A taken name is worth another try with the next serial number; other errors would only
        // repeat.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        bool written = write_all(fd, content);
        // close() stands first so that it runs even after a failed write. Its result counts too,
        // as some file systems report a write error only then.
        written = ::close(fd) == 0 && written;
        if (written && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) {
            ::close(folder);
            return true;
        }
        ::unlinkat(folder, temporary.c_str(), 0);
        // Once the temporary file was created, a failure is final: it is removed and no further
        // name is tried.
        break;
    }
    ::close(folder);
    return false;
}

// Gives nothing for a directory or a missing file, and an empty string for an empty file.
std::optional<std::string> HostDrive::read_file(std::string_view dos_name) const {
    std::optional<fs::path> path = host_path(dos_name);
    std::error_code ec;
    if (!path || !fs::is_regular_file(fs::symlink_status(*path, ec))) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without the end-of-file bit, so an unreadable file gives
    // nothing and is not mistaken for an empty one.
    if (!in && !in.eof()) return std::nullopt;
    return content;
}

}  // namespace dos
