/*
 * Makes a uniquely named host directory on construction and deletes it, with all it holds, on
 * destruction.
 */
#include "host/scenario/temporary_drive.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

TemporaryDrive::TemporaryDrive() {
    std::string pattern = (fs::temp_directory_path() / "yaro-drive-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw fs::filesystem_error("cannot make a drive directory", pattern,
                                   std::error_code(errno, std::generic_category()));
    // mkdtemp has replaced the X's in pattern's own buffer, so the name is good only from here on.
    root_ = pattern;
}

TemporaryDrive::~TemporaryDrive() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

}  // namespace host
