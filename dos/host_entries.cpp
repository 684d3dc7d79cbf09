/*
 * Asks the host about a path without following a final link, and folds host errno values into the
 * few codes DOS can report.
 */
#include "dos/host_entries.h"

#include <cerrno>
#include <system_error>

#include "dos/errors.h"

namespace dos {

namespace fs = std::filesystem;

bool is_host_directory(const fs::path& path) {
    std::error_code ec;
    // A failed status is no directory, so a missing path gives false without throwing.
    return fs::is_directory(fs::symlink_status(path, ec));
}

uint16_t error_from_errno(int code, uint16_t otherwise) {
    switch (code) {
        case ENOENT:
            return error::kFileNotFound;
        case ENOTDIR:
            return error::kPathNotFound;
        case EMFILE:
        case ENFILE:
            return error::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
        case ENOTEMPTY:
            return error::kAccessDenied;
        default:
            return otherwise;
    }
}

}  // namespace dos
