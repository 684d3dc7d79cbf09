/*
 * Backs drive C: with a directory on the host. TemporaryDrive owns its directory for as long as
 * the object lives, and host_path turns a backslash path into a path below a given root, part by
 * part. write_drive_file finds its target through host_path, so writing to a name that exists in
 * another case replaces that file.
 */
#include "host/drive.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

bool same_name_ignoring_case(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

TemporaryDrive::TemporaryDrive() {
    std::string pattern = (fs::temp_directory_path() / "yaro-drive-XXXXXX").string();
    // mkdtemp fills in the X's in place, so `pattern` holds the real name only after this call.
    if (!mkdtemp(pattern.data()))
        throw fs::filesystem_error("cannot make a drive directory", pattern,
                                   std::error_code(errno, std::generic_category()));
    root_ = pattern;
}

TemporaryDrive::~TemporaryDrive() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path host_path(const fs::path& root, std::string_view dos_path) {
    fs::path path = root;
    bool exists = true;
    size_t start = 0;
    while (start <= dos_path.size()) {
        size_t end = dos_path.find('\\', start);
        if (end == std::string_view::npos) end = dos_path.size();
        std::string_view part = dos_path.substr(start, end - start);
        start = end + 1;
        // Leading, doubled and trailing backslashes add nothing, and an empty path gives the root
        // itself.
        if (part.empty()) continue;
        fs::path next = path / std::string(part);
        // After the first part with no match, later parts are appended without a search, since
        // nothing can exist below it.
        if (exists) {
            std::error_code error;
            exists = false;
            for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
                if (same_name_ignoring_case(entry.path().filename().string(), part)) {
                    next = entry.path();
                    exists = true;
                    break;
                }
            }
        }
        path = next;
    }
    return path;
}

void write_drive_file(const fs::path& root, std::string_view dos_path, std::string_view content) {
    fs::path file = host_path(root, dos_path);
    // Not read: if the directories could not be made, the file does not open and the stream check
    // below throws.
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + std::string(dos_path) + " on drive C:");
}

}  // namespace host
