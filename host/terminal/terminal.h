#pragma once
// The user's terminal for the interactive front end: raw input, the
// alternate screen, the keyboard protocol it offers (kitty's, or the
// fallback with application keypad mode), and the way back to how it was
// on every way out: a normal end, an error, a signal. While yaro owns the
// terminal, what libraries print on stderr is kept and shown after it.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class KeyProtocol { kAuto, kKitty, kFallback };

struct TerminalSize {
    int rows = 0;
    int columns = 0;
};

class Terminal {
public:
    // The terminal on these descriptors; nothing, and `error` says why,
    // when they are not a terminal.
    static std::unique_ptr<Terminal> open(int input, int output, std::string& error);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    TerminalSize size() const;

    // Raw mode, the alternate screen, bracketed paste and the key protocol
    // (asking the terminal, for kAuto, whether it has kitty's).
    void enter(KeyProtocol protocol);
    // Everything as it was; done by the destructor too, and by the signal
    // handlers.
    void leave();
    bool kitty() const { return kitty_; }

    // Waits at most `timeout` for input; whether there is some.
    bool wait_for_input(std::chrono::microseconds timeout);
    // What the terminal sent (keys), without waiting; empty when nothing.
    std::string read_input();
    // For a caller that waits on more than the terminal: the descriptor
    // that becomes readable with input, and whether input came already
    // (while the terminal was being asked) that it would not show.
    int input_descriptor() const { return input_; }
    bool input_buffered() const { return !early_input_.empty(); }
    void write(std::string_view bytes);

    // The signal that asked yaro to end (SIGTERM, SIGHUP, SIGINT), once one
    // came; whether the terminal changed size or yaro was continued since
    // the last call.
    static std::optional<int> ending_signal();
    static bool take_resized();
    static bool take_continued();

private:
    Terminal(int input, int output) : input_(input), output_(output) {}
    bool ask_for_kitty();
    void apply_raw_mode();

    int input_;
    int output_;
    bool entered_ = false;
    bool kitty_ = false;
    std::string early_input_;  // keys typed while the terminal was being asked
};

}  // namespace host
