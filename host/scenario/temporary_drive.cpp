#include "host/scenario/temporary_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

// The drives alive now, for a signal handler to find: plain bytes, a slot
// taken while its flag is set.
constexpr int kSlots = 8;
struct Slot {
    volatile sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};
std::array<Slot, kSlots> g_slots;

// A drive holds what DOS made, and DOS's paths are short: deeper than this
// is not followed.
constexpr int kDeepest = 64;

// Empties and removes the directory `name` in `parent` (or unlinks it, if
// it is no directory), with system calls only.
void remove_tree_at(int parent, const char* name, int depth) {
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return;
    int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    if (depth < kDeepest) {
        alignas(8) char entries[1024];
        // Entries removed while reading are read again from the start
        // until none is left (or none can be removed).
        for (bool removed = true; removed;) {
            removed = false;
            ::lseek(folder, 0, SEEK_SET);
            for (ssize_t count; (count = ::getdents64(folder, entries, sizeof entries)) > 0;) {
                for (ssize_t at = 0; at < count;) {
                    const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                    at += entry->d_reclen;
                    const char* child = entry->d_name;
                    if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0) continue;
                    remove_tree_at(folder, child, depth + 1);
                    removed = true;
                }
            }
        }
    }
    ::close(folder);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

constexpr int kEndingSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                                  SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void on_abnormal_end(int sig) {
    remove_temporary_drives();
    // The handler was reset as it ran: the signal now does what it does.
    ::raise(sig);
}

}  // namespace

TemporaryDrive::TemporaryDrive() {
    std::string pattern = (fs::temp_directory_path() / "yaro-drive-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw fs::filesystem_error("cannot make a drive directory", pattern,
                                   std::error_code(errno, std::generic_category()));
    root_ = pattern;
    for (int slot = 0; slot < kSlots && slot_ < 0; ++slot) {
        if (g_slots[slot].used || pattern.size() >= PATH_MAX) continue;
        std::memcpy(g_slots[slot].path, pattern.c_str(), pattern.size() + 1);
        g_slots[slot].used = 1;
        slot_ = slot;
    }
}

TemporaryDrive::~TemporaryDrive() {
    if (slot_ >= 0) g_slots[slot_].used = 0;
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void remove_temporary_drives() {
    for (Slot& slot : g_slots) {
        if (!slot.used) continue;
        remove_tree_at(AT_FDCWD, slot.path, 0);
        slot.used = 0;
    }
}

void remove_temporary_drives_at_abnormal_end() {
    // A stack of its own, so that a host stack run out still gets here.
    static std::array<char, 256 * 1024> alternate_stack;
    stack_t stack{};
    stack.ss_sp = alternate_stack.data();
    stack.ss_size = alternate_stack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_abnormal_end;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : kEndingSignals) {
        // A signal the process was started ignoring stays ignored.
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

}  // namespace host
