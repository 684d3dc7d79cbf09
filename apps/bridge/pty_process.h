#pragma once
// A host program on a pseudo-terminal of its own: started from an argument
// vector (searched on the host's PATH, never through a shell), its output
// read without blocking, its input written in order.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace apps::bridge {

// The exit status a program that could not be started ends with, as a
// shell reports it.
constexpr int kCannotRun = 127;

class PtyProcess {
public:
    // Starts argv[0] with the arguments after it on a terminal of
    // `rows` x `columns`, with `environment` ("NAME=value") added to the
    // host's. Nothing, and `error` says why, when no terminal can be made.
    // A program that is not found still starts: it reports on its terminal
    // and ends with kCannotRun.
    static std::unique_ptr<PtyProcess> spawn(const std::vector<std::string>& argv, int rows,
                                             int columns,
                                             const std::vector<std::string>& environment,
                                             std::string& error);
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // What the program has written, as much as `into` holds; 0 when nothing
    // is there now.
    size_t read(std::span<char> into);
    // The terminal has no writer left: every byte has been read.
    bool output_closed() const { return output_closed_; }
    // Waits until output can be read, at most `timeout`.
    bool wait_for_output(std::chrono::nanoseconds timeout);
    // For a caller that waits on many things at once: readable when there
    // is output (-1 once the output has closed), and readable when the
    // program ends (-1 once its end is known, or where the system cannot
    // tell that way).
    int output_descriptor() const { return output_closed_ ? -1 : master_; }
    int exit_descriptor() const { return status_ ? -1 : exit_fd_; }
    // Typed bytes the terminal has not taken yet.
    bool input_waiting() const { return !waiting_.empty(); }

    // Queued, and written as the terminal takes it.
    void write(std::string_view bytes);

    // The program's exit status once it has ended (128 + n for a signal n).
    std::optional<int> exit_status();
    // Whether the programs on the terminal wait for what is typed
    // (terminal_waits_for_input).
    bool waits_for_input() const;

private:
    PtyProcess(int master, pid_t pid);
    void write_waiting();

    int master_;
    pid_t pid_;
    int exit_fd_ = -1;
    bool output_closed_ = false;
    std::optional<int> status_;
    std::string waiting_;
};

}  // namespace apps::bridge
