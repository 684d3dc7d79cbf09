#include "apps/bridge/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "apps/bridge/input_wait.h"

extern char** environ;

namespace apps::bridge {

namespace {

// The child's environment, built before the fork: after it only calls
// that are safe in a copy of a threaded process may be made.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    auto overridden = [&](const char* entry) {
        std::string_view text(entry);
        for (const std::string& e : extra) {
            size_t equals = e.find('=');
            if (text.substr(0, text.find('=')) == std::string_view(e).substr(0, equals))
                return true;
        }
        return false;
    };
    for (char** entry = environ; entry && *entry; ++entry)
        if (!overridden(*entry)) merged.emplace_back(*entry);
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::unique_ptr<PtyProcess> PtyProcess::spawn(const std::vector<std::string>& argv, int rows,
                                              int columns,
                                              const std::vector<std::string>& environment,
                                              std::string& error) {
    if (argv.empty()) {
        error = "no program to run";
        return nullptr;
    }
    std::vector<std::string> args = argv;
    std::vector<std::string> env = merged_environment(environment);
    std::vector<char*> arg_pointers = pointers(args);
    std::vector<char*> env_pointers = pointers(env);
    std::string cannot_run = "cannot run " + argv[0] + ": ";

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        error = std::string("cannot make a terminal: ") + std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        // The child: a fresh session on the terminal's slave side, with the
        // signal settings a program expects and none of the host's files.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU,
                        SIGCHLD, SIGWINCH})
            signal(sig, SIG_DFL);
        closefrom(3);
        execvpe(arg_pointers[0], arg_pointers.data(), env_pointers.data());
        const char* why = std::strerror(errno);
        (void)!::write(STDOUT_FILENO, cannot_run.data(), cannot_run.size());
        (void)!::write(STDOUT_FILENO, why, std::strlen(why));
        (void)!::write(STDOUT_FILENO, "\r\n", 2);
        _exit(kCannotRun);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<PtyProcess>(new PtyProcess(master, pid));
}

PtyProcess::PtyProcess(int master, pid_t pid) : master_(master), pid_(pid) {
    exit_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

PtyProcess::~PtyProcess() {
    if (!exit_status()) {
        // Hang up on the program as a closing terminal does, then make sure.
        kill(-pid_, SIGHUP);
        kill(pid_, SIGHUP);
        for (int tries = 0; tries < 50 && !exit_status(); ++tries) usleep(2000);
        if (!exit_status()) {
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    close(master_);
    if (exit_fd_ >= 0) close(exit_fd_);
}

size_t PtyProcess::read(std::span<char> into) {
    write_waiting();
    if (output_closed_) return 0;
    for (;;) {
        ssize_t count = ::read(master_, into.data(), into.size());
        if (count > 0) return static_cast<size_t>(count);
        if (count < 0 && errno == EINTR) continue;
        // EIO: the slave side has closed, the program and its children gone.
        if (count == 0 || errno != EAGAIN) output_closed_ = true;
        return 0;
    }
}

bool PtyProcess::wait_for_output(std::chrono::nanoseconds timeout) {
    timespec wait{static_cast<time_t>(timeout.count() / 1000000000),
                  static_cast<long>(timeout.count() % 1000000000)};
    // Once the terminal has closed the program may still be ending: the
    // wait is real time all the same, so the caller's time keeps pace.
    if (output_closed_) {
        while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
        return false;
    }
    pollfd fd{master_, POLLIN, 0};
    return ppoll(&fd, 1, &wait, nullptr) > 0;
}

void PtyProcess::write(std::string_view bytes) {
    waiting_.append(bytes);
    write_waiting();
}

void PtyProcess::write_waiting() {
    while (!waiting_.empty()) {
        ssize_t count = ::write(master_, waiting_.data(), waiting_.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // The terminal is full (the program is not reading): later. Or
            // it is gone, and so is what was typed for it.
            if (errno != EAGAIN) waiting_.clear();
            return;
        }
        waiting_.erase(0, static_cast<size_t>(count));
    }
}

std::optional<int> PtyProcess::exit_status() {
    if (status_) return status_;
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done != pid_) return std::nullopt;
    if (WIFEXITED(status))
        status_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        status_ = 128 + WTERMSIG(status);
    else
        status_ = 1;
    return status_;
}

bool PtyProcess::waits_for_input() const {
    return status_ || terminal_waits_for_input(pid_, master_);
}

}  // namespace apps::bridge
