// Drives and directories: the one drive C:, its free space, and making,
// removing, changing and naming directories.

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dos/host_entries.h"
#include "dos/kernel.h"

namespace dos {

namespace fs = std::filesystem;

namespace {
constexpr uint16_t kSectorBytes = 512;
constexpr uint16_t kSectorsPerCluster = 8;
constexpr uint32_t kClusterBytes = uint32_t{kSectorBytes} * kSectorsPerCluster;
// Cluster counts go back in 16-bit registers. At 4096 bytes a cluster the largest size that can be
// reported is 268,431,360 bytes, just under 256 MB.
constexpr uint16_t kMaxClusters = 0xFFFF;
constexpr uint16_t kDirectoryBufferBytes = 64;
}  // namespace

void Kernel::fn_select_drive(Call& call) {
    // Only C: exists; choosing another leaves C: current, as DOS leaves the
    // current drive when the new one is invalid.
    call.out.set_al(kLastDrive);
}

void Kernel::fn_current_drive(Call& call) {
    call.out.set_al(kDriveC);
}

void Kernel::fn_disk_free(Call& call) {
    uint8_t drive = call.in.dl();
    // DL counts from 1 with 0 for the current drive, so C: is 3 here although kDriveC is 2. A bad
    // drive is reported by FFFFh in AX, not through call.fail.
    if (drive != 0 && drive != kDriveC + 1) {
        call.out.ax = 0xFFFF;
        return;
    }
    struct statvfs status {};
    uint64_t free_bytes = 0, total_bytes = 0;
    // If the host query fails both figures stay 0, and the program sees a full disk rather than an
    // error.
    if (::statvfs(drive_.root().c_str(), &status) == 0) {
        free_bytes = uint64_t{status.f_bavail} * status.f_frsize;
        total_bytes = uint64_t{status.f_blocks} * status.f_frsize;
    }
    // DOS's figures cap at 65535 clusters, which also keeps DIR's free count
    // the same from one run to the next on any roomy host.
    call.out.ax = kSectorsPerCluster;
    call.out.cx = kSectorBytes;
    call.out.bx =
        static_cast<uint16_t>(std::min<uint64_t>(free_bytes / kClusterBytes, kMaxClusters));
    call.out.dx =
        static_cast<uint16_t>(std::min<uint64_t>(total_bytes / kClusterBytes, kMaxClusters));
}

void Kernel::fn_make_directory(Call& call) {
    DosPath path = resolve(read_name(call.ds_dx()));
    if (path.error) return call.fail(error::kPathNotFound);
    // An empty component list is the root, which already exists.
    if (path.components.empty() || device_named(path.components) != Device::kFile)
        return call.fail(error::kAccessDenied);
    if (!directory_fits(path.components, path.components.size()))
        return call.fail(error::kPathNotFound);
    std::optional<fs::path> host = drive_.place(path.components);
    if (!host) return call.fail(error::kPathNotFound);
    if (::mkdir(host->c_str(), 0777) != 0)
        return call.fail(error_from_errno(errno, error::kAccessDenied));
}

void Kernel::fn_remove_directory(Call& call) {
    DosPath path = resolve(read_name(call.ds_dx()));
    if (path.error) return call.fail(error::kPathNotFound);
    if (path.components.empty()) return call.fail(error::kAccessDenied);
    std::optional<fs::path> host = drive_.find(path.components);
    if (!host || !is_host_directory(*host)) return call.fail(error::kPathNotFound);
    std::string current = current_directory();
    // Text 2 onward drops the "C:" to match the form current_directory uses. The added backslash
    // limits the prefix test to whole names: with \A\B current, removing \A is refused, but
    // removing \AB is not when \A\C is current.
    if (current == path.text().substr(2) || current.rfind(path.text().substr(2) + "\\", 0) == 0)
        return call.fail(error::kRemoveCurrentDirectory);
    if (::rmdir(host->c_str()) != 0)
        return call.fail(error_from_errno(errno, error::kAccessDenied));
}

void Kernel::fn_change_directory(Call& call) {
    DosPath path = resolve(read_name(call.ds_dx()));
    if (path.error) return call.fail(error::kPathNotFound);
    // The root has no components and needs no lookup.
    if (!path.components.empty()) {
        std::optional<fs::path> host = drive_.find(path.components);
        if (!host || !is_host_directory(*host)) return call.fail(error::kPathNotFound);
    }
    std::string text = path.text().substr(2);
    // The CDS path field also holds "C:" and the closing zero, so 64 characters fit (64 + 2 = 66)
    // and 65 are refused.
    if (text.size() + 2 >= cds::kPathBytes) return call.fail(error::kPathNotFound);
    set_current_directory(text);
}

void Kernel::fn_get_directory(Call& call) {
    uint8_t drive = call.in.dl();
    if (drive != 0 && drive != kDriveC + 1) return call.fail(error::kInvalidDrive);
    // This function returns the path without its leading backslash: \A\B becomes A\B and the root
    // becomes an empty string.
    std::string current = current_directory().substr(1);
    pc::FarPtr buffer{call.in.ds, call.in.si};
    memory().fill(buffer.linear(), kDirectoryBufferBytes, 0);
    memory().write_string(buffer.linear(), current);
    // DOS leaves 0100h in AX on success, and some programs look at it.
    call.out.ax = 0x0100;
}

// Only the text of the name is worked out; the drive is not searched, so the file need not exist
// and wildcards are allowed.
void Kernel::fn_truename(Call& call) {
    DosPath path = resolve(read_name({call.in.ds, call.in.si}), true);
    if (path.error) return call.fail(path.error);
    std::string text = path.text();
    // DOS marks a device in this result with a forward slash and drops the directory, so CON in
    // any directory gives C:/CON.
    if (device_named(path.components) != Device::kFile) text = "C:/" + path.components.back();
    memory().write_string(pc::linear(call.in.es, call.in.di), text);
}

}  // namespace dos
