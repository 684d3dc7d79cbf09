#pragma once
// Drive C: of a scenario: a fresh host directory, removed afterwards, and
// removed too when the process ends abnormally (a crash, a signal, the
// watchdog's exit), once remove_temporary_drives_at_abnormal_end is set up.

#include <filesystem>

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
    int slot_ = -1;  // in the list of drives removed at an abnormal end
};

// Removes every temporary drive still there. Safe in a signal handler:
// system calls only.
void remove_temporary_drives();

// From here on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// or one that ends the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT) removes
// the temporary drives first, then takes its usual course. A signal
// ignored when this is called stays ignored.
void remove_temporary_drives_at_abnormal_end();

}  // namespace host
