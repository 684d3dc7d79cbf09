/*
 * Takes over the user's terminal and gives it back on every exit it handles. Terminal::enter saves
 * the modes, switches to raw input, settles the key protocol, and records in g_restore all that
 * undoing needs before it changes the screen. leave(), the destructor and the signal handlers all
 * end in restore_now, which acts once per enter. Ending, resize and continue signals otherwise
 * only set flags, which the front end must poll through the static methods. Keys that arrive
 * during the protocol query are held in early_input_ and handed out first by read_input.
 */
#include "host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/terminal/kitty_keys.h"

namespace host {

namespace {

// The limit for the whole query, not for each read: a terminal that never answers costs half a
// second and gets the fallback keys.
constexpr auto kKittyQueryPatience = std::chrono::milliseconds(500);
constexpr char kAlternateScreenOn[] = "\x1b[?1049h\x1b[?2004h";
constexpr char kKeypadApplication[] = "\x1b=";

// What leaving needs, kept where a signal handler can reach it: plain data,
// written once on entering.
struct Restore {
    int output = -1;
    termios saved{};
    char sequence[96] = {};
    size_t sequence_length = 0;
    int saved_stderr = -1;
    int captured_stderr = -1;
};
Restore g_restore;
// True while there is something to restore. The atomic exchange in restore_now lets a single
// caller win, even when a signal interrupts leave().
std::atomic<bool> g_active{false};
volatile sig_atomic_t g_ending_signal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Dispositions found on entering, index for index with kFatalSignals.
struct sigaction g_previous_fatal[std::size(kFatalSignals)];

// Writes everything despite short writes and interruptions. A full non-blocking descriptor is
// waited on in steps of 100 ms; on other errors the rest is dropped without notice.
void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

// Safe in a signal handler: only write, read, tcsetattr, dup2, lseek, close.
void restore_now() {
    if (!g_active.exchange(false)) return;
    // The screen goes back before the captured stderr is shown; otherwise that text would land on
    // the alternate screen and vanish with it.
    write_all(g_restore.output, g_restore.sequence, g_restore.sequence_length);
    tcsetattr(g_restore.output, TCSAFLUSH, &g_restore.saved);
    if (g_restore.saved_stderr >= 0) {
        // From here descriptor 2 is the user's own stderr again, so the copy loop below writes
        // there and not back into the file it reads.
        dup2(g_restore.saved_stderr, STDERR_FILENO);
        close(g_restore.saved_stderr);
        g_restore.saved_stderr = -1;
        if (g_restore.captured_stderr >= 0) {
            // The captured descriptor shares its file offset with the duplicate that was stderr,
            // so it stands after the last write. Without the rewind the loop would read nothing.
            lseek(g_restore.captured_stderr, 0, SEEK_SET);
            char chunk[1024];
            for (ssize_t n; (n = ::read(g_restore.captured_stderr, chunk, sizeof chunk)) > 0;)
                write_all(STDERR_FILENO, chunk, static_cast<size_t>(n));
            close(g_restore.captured_stderr);
            g_restore.captured_stderr = -1;
        }
    }
}

void on_ending_signal(int sig) {
    // The first asks the front end to end in order; a second, when the
    // machine does not get there, ends at once.
    if (g_ending_signal != 0) {
        restore_now();
        // _exit runs no destructors, which is why the terminal is restored by hand just before.
        // SIGTERM, 15, gives status 143.
        _exit(128 + sig);
    }
    g_ending_signal = sig;
}

void on_fatal_signal(int sig) {
    restore_now();
    // With the earlier disposition back in place, the raised signal takes its usual effect, such
    // as a core dump, once this handler returns and the signal is unblocked.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &g_previous_fatal[i], nullptr);
    raise(sig);
}

void on_resize(int) {
    g_resized = 1;
}
void on_continue(int) {
    g_continued = 1;
}

// An answer "ESC [ ? digits-and-semicolons FINAL" in `text`.
struct Answer {
    size_t start;
    size_t end;  // one past the final
};
// For ESC [ ? 1 ; 2 c and final 'c', the digits start at index 3, the final is at 6, and the
// result is {0, 7}. A sequence with another final is passed over, and one cut off before its final
// is not found, so the caller has to read more and ask again.
std::optional<Answer> find_answer(const std::string& text, char final, size_t from) {
    for (size_t at = text.find("\x1b[?", from); at != std::string::npos;
         at = text.find("\x1b[?", at + 1)) {
        size_t end = text.find_first_not_of("0123456789;", at + 3);
        if (end != std::string::npos && text[end] == final) return Answer{at, end + 1};
    }
    return std::nullopt;
}

void install_handlers() {
    // Zeroed flags mean no SA_RESTART: a signal can break off a wait, so the front end soon gets
    // to look at the flags.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_ending_signal;
    for (int sig : kEndingSignals) sigaction(sig, &action, nullptr);
    action.sa_handler = on_fatal_signal;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &g_previous_fatal[i]);
    action.sa_handler = on_resize;
    sigaction(SIGWINCH, &action, nullptr);
    action.sa_handler = on_continue;
    sigaction(SIGCONT, &action, nullptr);
    // A write to a closed pipe then fails with an error instead of killing the process before it
    // can restore the terminal.
    signal(SIGPIPE, SIG_IGN);
}

// From here until leaving, stderr goes to a file that nobody else sees;
// it is shown on the restored terminal.
void capture_stderr() {
    char path[] = "/tmp/yaro-stderr-XXXXXX";
    int fd = mkstemp(path);
    // Without a file stderr stays as it is, and saved_stderr stays -1, which tells restore_now to
    // leave it alone.
    if (fd < 0) return;
    // The open descriptor keeps the file alive, so no name is left behind even after a crash.
    unlink(path);
    g_restore.saved_stderr = dup(STDERR_FILENO);
    g_restore.captured_stderr = fd;
    dup2(fd, STDERR_FILENO);
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(int input, int output, std::string& error) {
    if (!isatty(input) || !isatty(output)) {
        error = "standard input and output must be a terminal (or use `yaro script`)";
        return nullptr;
    }
    return std::unique_ptr<Terminal>(new Terminal(input, output));
}

Terminal::~Terminal() {
    leave();
}

TerminalSize Terminal::size() const {
    winsize ws{};
    // On failure the size is 0 by 0, which callers must expect.
    if (ioctl(output_, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_row, ws.ws_col};
}

void Terminal::apply_raw_mode() {
    termios raw = g_restore.saved;
    // Raw mode also turns off signal keys: Ctrl+C arrives as byte 0x03, not as SIGINT.
    cfmakeraw(&raw);
    // With both at zero, read returns at once, with 0 bytes when nothing is waiting.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // Keep what was typed before: keys typed while yaro starts, and a
    // terminal's answer that came early, are input like any other.
    tcsetattr(output_, TCSADRAIN, &raw);
}

void Terminal::enter(KeyProtocol protocol) {
    if (entered_) return;
    tcgetattr(output_, &g_restore.saved);
    g_restore.output = output_;
    // Needs the saved modes from above, and must precede the kitty query: in line mode the answer
    // would be echoed and held back until a newline.
    apply_raw_mode();
    kitty_ = protocol == KeyProtocol::kKitty || (protocol == KeyProtocol::kAuto && ask_for_kitty());

    // Built now because a signal handler cannot safely build strings. The kitty flags are popped
    // before the alternate screen is left, since the protocol keeps a stack for each screen.
    std::string undo = "\x1b[?2004l";
    undo += kitty_ ? "\x1b[<u" : "\x1b>";
    undo += "\x1b[0m\x1b[?25h\x1b[?1049l";
    // The copy is unchecked: the longest undo is 30 bytes of the 96, so anything added above must
    // still fit.
    std::memcpy(g_restore.sequence, undo.data(), undo.size());
    g_restore.sequence_length = undo.size();
    install_handlers();
    // Set once the record is complete and before the first screen change, so a signal in between
    // finds a full undo.
    g_active = true;
    entered_ = true;

    std::string on = kAlternateScreenOn;
    on += kitty_ ? "\x1b[>" + std::to_string(kKittyFlags) + "u" : kKeypadApplication;
    write(on);
    capture_stderr();
}

void Terminal::leave() {
    if (!entered_) return;
    restore_now();
    entered_ = false;
}

bool Terminal::ask_for_kitty() {
    // The kitty query, then the primary device attributes that every
    // terminal answers: an answer to the first before the second means yes.
    write("\x1b[?u\x1b[c");
    std::string answers;
    auto deadline = std::chrono::steady_clock::now() + kKittyQueryPatience;
    for (;;) {
        if (std::optional<Answer> attributes = find_answer(answers, 'c', 0)) {
            // If "a", ESC [ ? 1 u, ESC [ ? 62 c, "b" came in, the flags lie before the attributes,
            // so the result is true and "ab" is kept as typed input.
            std::optional<Answer> flags = find_answer(answers.substr(0, attributes->start), 'u', 0);
            // Anything else that came is keys the user typed meanwhile.
            std::string typed = answers.substr(attributes->end);
            std::string before = answers.substr(0, attributes->start);
            if (flags) before.erase(flags->start, flags->end - flags->start);
            early_input_ += before + typed;
            return flags.has_value();
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        // False can mean an interrupting signal as well as a timeout, so the loop goes back to
        // check the deadline.
        if (!wait_for_input(std::chrono::duration_cast<std::chrono::microseconds>(deadline - now)))
            continue;
        char chunk[256];
        ssize_t n = ::read(input_, chunk, sizeof chunk);
        if (n > 0) answers.append(chunk, static_cast<size_t>(n));
    }
    early_input_ += answers;
    return false;
}

bool Terminal::wait_for_input(std::chrono::microseconds timeout) {
    // Held keys are no longer in the descriptor, so polling alone would miss them.
    if (!early_input_.empty()) return true;
    pollfd p{input_, POLLIN, 0};
    // ppoll wants seconds and nanoseconds: 1500000 microseconds become 1 s and 500000000 ns.
    timespec wait{static_cast<time_t>(timeout.count() / 1000000),
                  static_cast<long>(timeout.count() % 1000000) * 1000};
    return ppoll(&p, 1, &wait, nullptr) > 0;
}

std::string Terminal::read_input() {
    std::string input;
    // Takes the held keys first, which keeps typing order, and empties the buffer so they are
    // delivered once.
    input.swap(early_input_);
    char chunk[4096];
    for (;;) {
        pollfd p{input_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        ssize_t n = ::read(input_, chunk, sizeof chunk);
        // After a hangup poll can keep reporting the descriptor as ready while read gives 0;
        // stopping here prevents an endless loop.
        if (n <= 0) break;
        input.append(chunk, static_cast<size_t>(n));
    }
    return input;
}

void Terminal::write(std::string_view bytes) {
    write_all(output_, bytes.data(), bytes.size());
}

std::optional<int> Terminal::ending_signal() {
    // Not cleared by reading, unlike the two flags below: once asked to end, the answer stays the
    // same.
    if (g_ending_signal == 0) return std::nullopt;
    return static_cast<int>(g_ending_signal);
}

bool Terminal::take_resized() {
    bool resized = g_resized != 0;
    // Several resizes between two calls count as one, so the caller should ask for the current
    // size.
    g_resized = 0;
    return resized;
}

bool Terminal::take_continued() {
    bool continued = g_continued != 0;
    g_continued = 0;
    if (continued && g_active) {
        // Whoever stopped yaro may have changed the terminal's modes.
        termios raw = g_restore.saved;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(g_restore.output, TCSAFLUSH, &raw);
    }
    return continued;
}

}  // namespace host
