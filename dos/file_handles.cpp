// Files by handle (the job file table in each PSP, the system file table in
// the kernel). Device control is in device_control.cpp, drives and
// directories in drives_and_directories.cpp.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "dos/host_entries.h"
#include "dos/kernel.h"
#include "dos/psp.h"

namespace dos {

namespace fs = std::filesystem;

namespace {
constexpr uint16_t kNameBufferBytes = 128;

// The owner's write bit stands for the DOS read-only attribute, the same bit fn_attributes
// changes. A path whose status cannot be read counts as writable, which leaves the error to the
// host call that follows.
bool read_only(const fs::path& path) {
    std::error_code ec;
    fs::perms perms = fs::symlink_status(path, ec).permissions();
    return !ec && (perms & fs::perms::owner_write) == fs::perms::none;
}

uint8_t attributes_of(const fs::path& path) {
    if (is_host_directory(path)) return attribute::kDirectory;
    return static_cast<uint8_t>(attribute::kArchive | (read_only(path) ? attribute::kReadOnly : 0));
}
}  // namespace

// ---- names ----

DosPath Kernel::resolve(std::string_view name, bool allow_wildcards) const {
    return parse_dos_path(name, current_directory(), allow_wildcards);
}

// Used where the name must be a file. Functions that also take directories call resolve instead,
// which lets a trailing backslash through.
DosPath Kernel::resolve_file(std::string_view name) const {
    DosPath path = resolve(name);
    // "A.TXT\" names a directory, never the file A.TXT.
    if (!path.error && !name.empty() && (name.back() == '\\' || name.back() == '/'))
        path.error = error::kPathNotFound;
    return path;
}

std::string Kernel::read_name(pc::FarPtr at) const {
    return memory().read_string(at.linear(), kNameBufferBytes);
}

// Only the last component decides, so a device name is a device in whatever directory it is given.
// The text from the first dot on is dropped before the comparison with CON.
Device Kernel::device_named(const std::vector<std::string>& components) const {
    if (components.empty() || !is_device_name(components.back())) return Device::kFile;
    // Of the devices only the console has anything behind it.
    return components.back().substr(0, components.back().find('.')) == "CON" ? Device::kConsole
                                                                             : Device::kNull;
}

namespace {
// The error DOS gives for a missing entry: file not found when its directory
// exists, path not found when it does not.
uint16_t missing_error(const HostDrive& drive, const std::vector<std::string>& components) {
    // The last component is cut off, so for DATA\A.TXT the directory DATA is looked up. An empty
    // list has nothing to cut, and stepping back from its end would be undefined.
    std::vector<std::string> parent(components.begin(),
                                    components.end() - (components.empty() ? 0 : 1));
    std::optional<fs::path> directory = drive.find(parent);
    return directory && is_host_directory(*directory) ? error::kFileNotFound : error::kPathNotFound;
}
}  // namespace

// ---- the job file table and the system file table ----

int Kernel::handle_slot(uint16_t psp, uint16_t handle) const {
    if (psp == 0) return -1;
    uint16_t count = memory().read16(pc::linear(psp, psp::kHandleCount));
    if (handle >= count) return -1;
    // The table is found through the far pointer in the PSP, not at a fixed offset, so a program
    // that has moved or enlarged its table is still followed.
    pc::FarPtr table = memory().read_far(pc::linear(psp, psp::kHandleTable));
    uint8_t entry = memory().read8(table.linear() + handle);
    // The table lies in memory the program can write, so its byte is checked against the size of
    // files_ before it is used as an index.
    if (entry >= kSystemFiles || files_[entry].references == 0) return -1;
    return entry;
}

// The pointer goes straight into files_, so changes such as setting written are seen through every
// handle that shares the entry.
OpenFile* Kernel::open_file(uint16_t handle) {
    int entry = handle_slot(current_psp(), handle);
    return entry < 0 ? nullptr : &files_[static_cast<size_t>(entry)];
}

// Takes the lowest closed handle. Programs rely on this to redirect output: after closing handle
// 1, the next open or duplicate gets 1, provided 0 is open.
int Kernel::new_handle(uint16_t psp) const {
    if (psp == 0) return -1;
    uint16_t count = memory().read16(pc::linear(psp, psp::kHandleCount));
    pc::FarPtr table = memory().read_far(pc::linear(psp, psp::kHandleTable));
    for (uint16_t handle = 0; handle < count; ++handle)
        if (memory().read8(table.linear() + handle) == psp::kClosedHandle) return handle;
    return -1;
}

// A reference count of 0 is what marks an entry free. Nothing is reserved here, so the caller must
// fill the entry before another search is made.
int Kernel::new_file_entry() const {
    for (size_t entry = 0; entry < files_.size(); ++entry)
        if (files_[entry].references == 0) return static_cast<int>(entry);
    return -1;
}

// Writes the table byte only. Reference counts are left to the caller, which must raise the new
// entry's count and release the old one.
void Kernel::set_handle(uint16_t psp, uint16_t handle, uint8_t entry) {
    pc::FarPtr table = memory().read_far(pc::linear(psp, psp::kHandleTable));
    memory().write8(table.linear() + handle, entry);
}

void Kernel::stamp(OpenFile& file) {
    if (file.fd < 0) return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // The access time is left alone; only the modification time is set, from DOS's clock converted
    // to host time.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(host_seconds(clock_seconds()));
    times[1].tv_nsec = 0;
    ::futimens(file.fd, times);
}

// Gives up one reference. The host file is closed only with the last one, so closing a duplicate
// or ending a child leaves the parent's file open.
void Kernel::release_entry(int entry) {
    OpenFile& file = files_[static_cast<size_t>(entry)];
    if (file.references == 0) return;
    if (--file.references > 0) return;
    if (file.fd >= 0) {
        // The stamp needs the open descriptor, so it comes before the close. It replaces the
        // host's own modification time with DOS's, and files that were only read keep their time.
        if (file.written) stamp(file);
        ::close(file.fd);
    }
    // Clearing the whole entry also drops the old descriptor number, which the host may soon give
    // to another file.
    file = OpenFile{};
}

// Gives a new process its own table inside its PSP, sharing the parent's file entries. Parent and
// child therefore move the same file position. Handles at or beyond kHandleSlots are not passed
// on, even if the parent's table is larger.
void Kernel::inherit_handles(uint16_t parent, uint16_t child) {
    pc::FarPtr table{child, psp::kHandles};
    memory().write16(pc::linear(child, psp::kHandleCount), psp::kHandleSlots);
    memory().write_far(pc::linear(child, psp::kHandleTable), table);
    // Each slot is written, open or closed, so nothing left in the child's memory can be taken for
    // a handle.
    for (uint16_t handle = 0; handle < psp::kHandleSlots; ++handle) {
        int entry = -1;
        if (parent == 0) {
            // The first process: CON on 0-2, AUX on 3, PRN on 4.
            constexpr std::array<int, 5> kStandard{0, 0, 0, 1, 2};
            if (handle < kStandard.size()) entry = kStandard[handle];
        } else {
            entry = handle_slot(parent, handle);
            // The no-inherit bit comes from the mode byte given to fn_open, which is stored whole
            // in the entry.
            if (entry >= 0 && (files_[static_cast<size_t>(entry)].mode & kNoInherit)) entry = -1;
        }
        // One reference is added per slot, not per file: the first process's handles 0, 1 and 2
        // add three references to entry 0. close_all_handles takes them back one at a time.
        if (entry >= 0) ++files_[static_cast<size_t>(entry)].references;
        memory().write8(table.linear() + handle,
                        entry >= 0 ? static_cast<uint8_t>(entry) : psp::kClosedHandle);
    }
}

void Kernel::close_all_handles(uint16_t psp) {
    uint16_t count = memory().read16(pc::linear(psp, psp::kHandleCount));
    for (uint16_t handle = 0; handle < count; ++handle) {
        int entry = handle_slot(psp, handle);
        if (entry < 0) continue;
        // The slot is closed before its reference is given up, so the table never names an entry
        // that has been freed.
        set_handle(psp, handle, psp::kClosedHandle);
        release_entry(entry);
    }
}

// ---- open, create, close ----

namespace {
// The handle and file table entry a file being opened or created takes, and
// its entry as it starts: one reference, the mode, the name, and whether the
// name is a device's.
struct Opening {
    // Everything is gathered in this local object and copied to files_ only on success. An open
    // that fails on the way leaves the table and the handles as they were, with nothing to undo.
    int handle = -1;
    int entry = -1;
    OpenFile file;
    bool has_slots() const { return handle >= 0 && entry >= 0; }
};

// Either number may come back as -1, so callers must test has_slots before using them.
Opening start_opening(const Kernel& kernel, uint16_t psp, const DosPath& path, uint8_t mode) {
    Opening opening{kernel.new_handle(psp), kernel.new_file_entry(), OpenFile{}};
    opening.file.references = 1;
    opening.file.mode = mode;
    opening.file.name = path.text();
    opening.file.device = kernel.device_named(path.components);
    return opening;
}
}  // namespace

void Kernel::fn_open(Call& call) {
    uint8_t mode = call.in.al();
    uint8_t access = mode & kAccessMask;
    // The access bits are checked before the name is read, so a bad mode is reported even when the
    // file is missing too.
    if (access > kAccessReadWrite) return call.fail(error::kInvalidAccess);
    DosPath path = resolve_file(read_name(call.ds_dx()));
    if (path.error) return call.fail(path.error);
    uint16_t psp = current_psp();
    Opening opening = start_opening(*this, psp, path, mode);
    // A full table is reported before the file is looked for, so a missing file also gives this
    // error when no handle is left.
    if (!opening.has_slots()) return call.fail(error::kTooManyOpenFiles);
    OpenFile& file = opening.file;
    if (file.device == Device::kFile) {
        std::optional<fs::path> host = drive_.find(path.components);
        // An empty component list is the root directory, which cannot be opened as a file.
        if (!host || path.components.empty())
            return call.fail(missing_error(drive_, path.components));
        if (is_host_directory(*host)) return call.fail(error::kAccessDenied);
        // The host may let a privileged user open a file without its write bit, so the read-only
        // attribute is enforced here.
        if (access != kAccessRead && read_only(*host)) return call.fail(error::kAccessDenied);
        int flags = access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR;
        // O_CLOEXEC keeps the descriptor out of programs the host process may start. O_NOFOLLOW
        // makes the open fail if the last name is a symbolic link, which could lead outside the
        // drive.
        int fd = ::open(host->c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return call.fail(error_from_errno(errno, error::kAccessDenied));
        file.fd = fd;
        file.host = *host;
    }
    // From here nothing can fail: the entry is filled first, then the handle is pointed at it. A
    // device gets an entry too, without a host file behind it.
    files_[static_cast<size_t>(opening.entry)] = std::move(file);
    set_handle(psp, static_cast<uint16_t>(opening.handle), static_cast<uint8_t>(opening.entry));
    call.out.ax = static_cast<uint16_t>(opening.handle);
}

// Shared by both create functions. An existing file is emptied by the plain one and refused with
// kFileExists when must_be_new is set. A device name opens the device, and nothing is created on
// the host.
void Kernel::create_file(Call& call, bool must_be_new) {
    uint8_t attributes = call.in.cl();
    DosPath path = resolve_file(read_name(call.ds_dx()));
    if (path.error)
        return call.fail(path.error == error::kFileNotFound ? error::kPathNotFound : path.error);
    // Directories are made by fn_make_directory, so these attributes are refused here.
    if (attributes & (attribute::kDirectory | attribute::kVolume))
        return call.fail(error::kAccessDenied);
    uint16_t psp = current_psp();
    Opening opening = start_opening(*this, psp, path, kAccessReadWrite);
    if (!opening.has_slots()) return call.fail(error::kTooManyOpenFiles);
    OpenFile& file = opening.file;
    if (file.device == Device::kFile) {
        std::optional<fs::path> host = drive_.place(path.components);
        if (!host) return call.fail(error::kPathNotFound);
        std::error_code ec;
        // The link itself is examined, so a symbolic link that points nowhere still counts as an
        // existing name.
        bool exists = fs::exists(fs::symlink_status(*host, ec));
        if (exists && must_be_new) return call.fail(error::kFileExists);
        if (exists && (is_host_directory(*host) || read_only(*host)))
            return call.fail(error::kAccessDenied);
        int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) return call.fail(error_from_errno(errno, error::kAccessDenied));
        // The write bits go only after the open. The descriptor keeps its write access, so the
        // program can fill a file it creates as read-only, while later opens for writing are
        // refused.
        if (attributes & attribute::kReadOnly) ::fchmod(fd, 0444);
        file.fd = fd;
        file.host = *host;
        // Creating counts as a write, so even a file that stays empty gets DOS's time when it is
        // closed.
        file.written = true;
    }
    files_[static_cast<size_t>(opening.entry)] = std::move(file);
    set_handle(psp, static_cast<uint16_t>(opening.handle), static_cast<uint8_t>(opening.entry));
    call.out.ax = static_cast<uint16_t>(opening.handle);
}

void Kernel::fn_create(Call& call) {
    create_file(call, false);
}
void Kernel::fn_create_new(Call& call) {
    create_file(call, true);
}

void Kernel::fn_close(Call& call) {
    uint16_t psp = current_psp();
    int entry = handle_slot(psp, call.in.bx);
    if (entry < 0) return call.fail(error::kInvalidHandle);
    set_handle(psp, call.in.bx, psp::kClosedHandle);
    release_entry(entry);
}

// ---- read, write, seek ----

void Kernel::fn_read(Call& call) {
    OpenFile* file = open_file(call.in.bx);
    if (!file) return call.fail(error::kInvalidHandle);
    if ((file->mode & kAccessMask) == kAccessWrite) return call.fail(error::kAccessDenied);
    pc::FarPtr buffer = call.ds_dx();
    uint16_t count = call.in.cx;
    if (file->device == Device::kConsole) {
        // The console may return fewer bytes than asked for, since read_console hands out one
        // edited line at a time.
        call.out.ax = read_console(buffer, count);
        return;
    }
    if (file->device == Device::kNull) {
        // Zero bytes with no error is how DOS reports end of file, so NUL always reads as empty.
        call.out.ax = 0;
        return;
    }
    // The data is collected on the host side first, so a read that fails partway leaves the
    // program's buffer unchanged.
    std::vector<uint8_t> data(count);
    size_t done = 0;
    while (done < count) {
        ssize_t got = ::read(file->fd, data.data() + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return call.fail(error::kAccessDenied);
        // End of file ends the loop early: asking for 512 bytes with 100 left returns 100, and the
        // next read returns 0.
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    memory().write_block(buffer.linear(), std::span<const uint8_t>(data.data(), done));
    call.out.ax = static_cast<uint16_t>(done);
}

void Kernel::fn_write(Call& call) {
    OpenFile* file = open_file(call.in.bx);
    if (!file) return call.fail(error::kInvalidHandle);
    if ((file->mode & kAccessMask) == kAccessRead) return call.fail(error::kAccessDenied);
    pc::FarPtr buffer = call.ds_dx();
    uint16_t count = call.in.cx;
    std::vector<uint8_t> data(count);
    memory().read_block(buffer.linear(), data);
    if (file->device == Device::kConsole) {
        for (uint8_t byte : data) console_write(byte, ConsoleSource::kOutput);
        call.out.ax = count;
        return;
    }
    if (file->device == Device::kNull) {
        call.out.ax = count;
        return;
    }
    // Set before the host is asked, so the truncating write below also causes a new time stamp at
    // close.
    file->written = true;
    if (count == 0) {
        // A write of nothing sets the file's size to the current position.
        off_t position = ::lseek(file->fd, 0, SEEK_CUR);
        // With a 300-byte file positioned at 100 this cuts it to 100 bytes; positioned at 500, it
        // extends the file with zeros.
        if (position < 0 || ::ftruncate(file->fd, position) != 0)
            return call.fail(error::kAccessDenied);
        call.out.ax = 0;
        return;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t put = ::write(file->fd, data.data() + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        // An error after some bytes have gone out only ends the loop. The bytes already written
        // are then reported: with 1000 asked for and 600 written, AX is 600.
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    // A short write (a full disk) is reported by the count, as DOS does;
    // nothing written at all is an error.
    if (done == 0) return call.fail(error_from_errno(errno, error::kWriteFault));
    call.out.ax = static_cast<uint16_t>(done);
}

void Kernel::fn_seek(Call& call) {
    uint8_t origin = call.in.al();
    if (origin > 2) return call.fail(error::kInvalidFunction);
    OpenFile* file = open_file(call.in.bx);
    if (!file) return call.fail(error::kInvalidHandle);
    // Devices have no position, so a seek on one succeeds and reports 0.
    if (file->device != Device::kFile) {
        call.out.ax = 0;
        call.out.dx = 0;
        return;
    }
    // CX:DX is a signed distance: FFFFh:FFF0h is -16, which with origin 2 lands 16 bytes before
    // the end.
    auto offset = static_cast<int32_t>((uint32_t{call.in.cx} << 16) | call.in.dx);
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    off_t position = ::lseek(file->fd, offset, whence);
    // A target before the start of the file fails in lseek, and the position stays where it was.
    if (position < 0) return call.fail(error::kInvalidFunction);
    call.out.ax = static_cast<uint16_t>(position);
    // The new position returns in DX:AX: 70000 is 11170h, so DX is 1 and AX is 1170h. Seeking by 0
    // from the end is the usual way to learn a file's size.
    call.out.dx = static_cast<uint16_t>(position >> 16);
}

// ---- names on the drive ----

void Kernel::fn_delete(Call& call) {
    DosPath path = resolve_file(read_name(call.ds_dx()));
    if (path.error) return call.fail(path.error);
    if (device_named(path.components) != Device::kFile) return call.fail(error::kAccessDenied);
    std::optional<fs::path> host = drive_.find(path.components);
    if (!host || path.components.empty()) return call.fail(missing_error(drive_, path.components));
    // The host checks the directory's permissions when a file is unlinked, not the file's own, so
    // the read-only attribute has to be tested here.
    if (is_host_directory(*host) || read_only(*host)) return call.fail(error::kAccessDenied);
    if (::unlink(host->c_str()) != 0)
        return call.fail(error_from_errno(errno, error::kAccessDenied));
}

void Kernel::fn_attributes(Call& call) {
    // Uses resolve rather than resolve_file because directories have attributes too, and a
    // trailing backslash is accepted.
    DosPath path = resolve(read_name(call.ds_dx()));
    if (path.error) return call.fail(path.error);
    std::optional<fs::path> host = drive_.find(path.components);
    if (!host || path.components.empty()) return call.fail(missing_error(drive_, path.components));
    if (call.in.al() == 0x00) {
        call.out.cx = attributes_of(*host);
        // DOS leaves the attributes in AX as well as in CX.
        call.out.ax = call.out.cx;
        return;
    }
    if (call.in.al() != 0x01) return call.fail(error::kInvalidFunction);
    uint8_t wanted = call.in.cl();
    // A file cannot be turned into a directory or a volume label, and a directory's attributes
    // cannot be changed.
    if ((wanted & (attribute::kDirectory | attribute::kVolume)) || is_host_directory(*host))
        return call.fail(error::kAccessDenied);
    // Of the attributes, the host keeps read-only; the others are accepted.
    std::error_code ec;
    // Only the owner's write bit is added or removed, the one read_only tests. Clearing read-only
    // on a file made with mode 0444 gives 0644.
    fs::permissions(
        *host, fs::perms::owner_write,
        (wanted & attribute::kReadOnly) ? fs::perm_options::remove : fs::perm_options::add, ec);
    if (ec) call.fail(error::kAccessDenied);
}

void Kernel::fn_rename(Call& call) {
    DosPath from = resolve_file(read_name(call.ds_dx()));
    if (from.error) return call.fail(from.error);
    DosPath to = resolve_file(read_name({call.in.es, call.in.di}));
    if (to.error)
        return call.fail(to.error == error::kFileNotFound ? error::kPathNotFound : to.error);
    if (device_named(from.components) != Device::kFile ||
        device_named(to.components) != Device::kFile)
        return call.fail(error::kAccessDenied);
    std::optional<fs::path> source = drive_.find(from.components);
    if (!source || from.components.empty())
        return call.fail(missing_error(drive_, from.components));
    std::optional<fs::path> target = drive_.place(to.components);
    if (!target) return call.fail(error::kPathNotFound);
    std::error_code ec;
    // DOS does not rename over an existing entry, so the target name must be free.
    if (fs::exists(fs::symlink_status(*target, ec))) return call.fail(error::kAccessDenied);
    // A directory is renamed only within its parent, as DOS allows.
    if (is_host_directory(*source) && source->parent_path() != target->parent_path())
        return call.fail(error::kAccessDenied);
    // With RENAME_NOREPLACE the host itself refuses an existing target, so a file that appears
    // after the test above is not overwritten.
    if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) != 0)
        return call.fail(error_from_errno(errno, error::kAccessDenied));
}

namespace {
uint16_t dos_time(const std::tm& t) {
    // Hours take bits 11 to 15, minutes 5 to 10, and seconds are halved to fit five bits. 13:45:30
    // gives 6DAFh, and an odd second is rounded down.
    return static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}
uint16_t dos_date(const std::tm& t) {
    // The year has seven bits counted from 1980, so 2107 is the last it can hold; later years are
    // clamped instead of overflowing the field.
    int year = std::clamp(t.tm_year + 1900, 1980, 2107);
    // 1 January 1990 is year 10, month 1, day 1: 5120 + 32 + 1 = 5153, or 1421h.
    return static_cast<uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}
}  // namespace

// Takes seconds already shifted to DOS's local time and returns the time word first, then the date
// word. gmtime_r is used so that the host's time zone is not applied on top.
std::pair<uint16_t, uint16_t> dos_time_date(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    // Times before 1980 cannot be expressed and become midnight on 1 January 1980.
    if (parts.tm_year + 1900 < 1980) return {0, static_cast<uint16_t>((1 << 5) | 1)};
    return {dos_time(parts), dos_date(parts)};
}

void Kernel::fn_file_time(Call& call) {
    OpenFile* file = open_file(call.in.bx);
    if (!file) return call.fail(error::kInvalidHandle);
    if (file->device != Device::kFile) return call.fail(error::kInvalidFunction);
    if (call.in.al() == 0x00) {
        struct stat status {};
        if (::fstat(file->fd, &status) != 0) return call.fail(error::kAccessDenied);
        auto [time, date] = dos_time_date(dos_seconds(status.st_mtime));
        call.out.cx = time;
        call.out.dx = date;
        return;
    }
    if (call.in.al() != 0x01) return call.fail(error::kInvalidFunction);
    std::tm parts{};
    // tm_year counts from 1900 and DOS from 1980, hence the 80. tm_mon below counts from 0, so one
    // is taken off the month.
    parts.tm_year = ((call.in.dx >> 9) & 0x7F) + 80;
    parts.tm_mon = ((call.in.dx >> 5) & 0x0F) - 1;
    parts.tm_mday = call.in.dx & 0x1F;
    parts.tm_hour = (call.in.cx >> 11) & 0x1F;
    parts.tm_min = (call.in.cx >> 5) & 0x3F;
    parts.tm_sec = (call.in.cx & 0x1F) * 2;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // timegm reads the fields without a time zone, the reverse of dos_time_date, and host_seconds
    // then turns DOS's local time into true host time.
    times[1].tv_sec = static_cast<time_t>(host_seconds(timegm(&parts)));
    times[1].tv_nsec = 0;
    ::futimens(file->fd, times);
    // The time set stays: the close must not stamp over it.
    file->written = false;
}

// ---- duplicates ----

void Kernel::fn_duplicate(Call& call) {
    uint16_t psp = current_psp();
    int entry = handle_slot(psp, call.in.bx);
    if (entry < 0) return call.fail(error::kInvalidHandle);
    int handle = new_handle(psp);
    if (handle < 0) return call.fail(error::kTooManyOpenFiles);
    ++files_[static_cast<size_t>(entry)].references;
    set_handle(psp, static_cast<uint16_t>(handle), static_cast<uint8_t>(entry));
    call.out.ax = static_cast<uint16_t>(handle);
}

void Kernel::fn_force_duplicate(Call& call) {
    uint16_t psp = current_psp();
    int entry = handle_slot(psp, call.in.bx);
    if (entry < 0) return call.fail(error::kInvalidHandle);
    uint16_t onto = call.in.cx;
    // handle_slot gives -1 both for a closed handle and for one past the table. A closed target is
    // allowed here, so the range has to be checked separately.
    if (onto >= memory().read16(pc::linear(psp, psp::kHandleCount)))
        return call.fail(error::kInvalidHandle);
    // Duplicating a handle onto itself changes nothing, and the reference count must not rise.
    if (onto == call.in.bx) return;
    // The old entry is noted before the slot is overwritten, as it could not be found afterwards.
    // If both handles already share an entry with two references, the count goes to 3 and back to
    // 2, and the file stays open.
    int previous = handle_slot(psp, onto);
    ++files_[static_cast<size_t>(entry)].references;
    set_handle(psp, onto, static_cast<uint8_t>(entry));
    if (previous >= 0) release_entry(previous);
}

}  // namespace dos
