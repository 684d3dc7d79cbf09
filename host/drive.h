#pragma once
// Drive C: of a scenario: a fresh host directory, removed afterwards, and
// the host files behind drive C: paths ("SUB\\A.TXT").

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

class TemporaryDrive {
public:
    // A new, empty directory under the host's temporary directory; throws
    // std::filesystem::filesystem_error when it cannot be made.
    TemporaryDrive();
    ~TemporaryDrive();
    TemporaryDrive(const TemporaryDrive&) = delete;
    TemporaryDrive& operator=(const TemporaryDrive&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// The host file for a drive C: path. DOS names ignore case, so an existing
// file or directory is found whatever the case of its host name; a part
// that does not exist yet is taken as written (upper case).
std::filesystem::path host_path(const std::filesystem::path& root, std::string_view dos_path);

// Writes `content` to the file, making its directories as needed; throws
// std::runtime_error when it cannot.
void write_drive_file(const std::filesystem::path& root, std::string_view dos_path, std::string_view content);

}  // namespace host
