#pragma once
// The interactive front end: the machine's idle handler when a person uses
// yaro in a terminal. Virtual time is locked to real time: at an idle point
// it sleeps, in one wait on the terminal and on what the machine's host
// wakers name (a program's pty, a serial line), until input comes or the
// machine's next event is due, and time then moves on to the real time it
// woke at (after a head start from power on, if asked: run_ahead_until).
// It turns the terminal's keys into the PC keyboard's scan codes,
// and redraws the terminal from video memory a few times a frame of real
// time and before every sleep.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "host/terminal/editing_keys.h"
#include "host/terminal/fallback_keys.h"
#include "host/terminal/kitty_keys.h"
#include "host/terminal/screen_view.h"
#include "host/terminal/terminal.h"
#include "pc/machine.h"
#include "synth/caption_sink.h"

namespace host {

// A terminal ESC with nothing after it for this long was the Esc key.
constexpr auto kEscapeWait = std::chrono::milliseconds(25);
constexpr auto kRedrawInterval = std::chrono::milliseconds(15);
// How often a program that never idles has the terminal looked at.
constexpr auto kBusyInputInterval = std::chrono::milliseconds(5);
// Looks at work under way that find it no further on before the front end
// sleeps again (a word's steps before its first byte is sent).
constexpr int kLooksWithoutProgress = 3;
// A wait shorter than this is not slept: time just moves on to it.
constexpr auto kShortestSleep = std::chrono::microseconds(50);
// The machine may fall this far behind real time before its time is given
// up on.
constexpr auto kLargestLag = std::chrono::milliseconds(100);
// How far the machine's time may run ahead of real time from power on
// (FrontEnd::run_ahead_until): a boot through the usual AUTOEXEC.BAT takes
// a tenth of it.
constexpr pc::Clocks kLargestHeadStart = 2 * pc::kClocksPerTick;
// Keys wait in the front end while the BIOS buffer holds this many, so a
// paste does not overflow it.
constexpr int kBufferRoom = 10;

// The first caption (the way to end yaro, "; ", the note) fitted into
// `width` columns: the way to end yaro and the note's words whole, its last
// word (a path) without its start ("...ch/speech.txt").
std::string fit_start_note(const std::string& note, size_t width);

class FrontEnd : public pc::IdleHandler {
public:
    FrontEnd(Terminal& terminal, const synth::CaptionSink& captions);

    void on_idle(pc::Machine& machine) override;
    // A program that runs without idle points still gets the terminal's
    // keys (the quit keys, Ctrl+C, Ctrl+Break), the signals that end yaro
    // and the redraw, a few times a frame of real time.
    void on_busy(pc::Machine& machine) override;
    pc::Clocks idle_target(const pc::Machine& machine, pc::Clocks planned) override;
    bool sleeps_on_host() const override { return true; }

    // While this says that a resident program has work under way in the
    // foreground program's waiting time (speech to send, a reading to
    // make), the front end sleeps at most a quantum at a time: that work
    // moves on each time the program looks for its input again.
    void set_work_under_way(std::function<bool()> query) { work_under_way_ = std::move(query); }
    // A count that grows as that work moves on (the bytes the resident's
    // speech has sent). While it has grown in the last few looks, the front
    // end does not sleep at all: the work goes at the machine's pace, which
    // costs less than a wake for each of its steps. Work that stops moving
    // is waited for a quantum at a time again.
    void set_work_progress(std::function<uint64_t()> count) { work_progress_ = std::move(count); }

    // From power on until the machine first waits for the outside world,
    // its time moves a quantum an idle point, as in a scenario, and the
    // front end does not sleep: DOS's look at the keyboard between two
    // lines of a batch file, an idle point, costs no rest of a timer tick
    // in real time. The machine waits for the outside world once
    // `waiting_for_user` says so (DOS at its prompt), a host waker wants
    // something (a program's pty, a serial line), a key comes, or its time
    // is kLargestHeadStart ahead of real time (a program that polls the
    // keyboard while it waits for one). From then on its time keeps to
    // real time from where it has come.
    void run_ahead_until(std::function<bool()> waiting_for_user);

    // A note of the host's (which speech output is in use) for the caption
    // line, after the way to end yaro; shown in place of the speech until
    // the first key. The way to end yaro is always shown whole; a note too
    // long for the rest of the line keeps its start and the end of its last
    // word (a file's path).
    void show_until_first_key(const std::string& note);
    // Run once when the user asks yaro to end, before it ends.
    void set_on_quit(std::function<void()> told) { on_quit_ = std::move(told); }

    // The session's program ended with `status`: yaro ends too.
    void end_session(int status) { session_status_ = status; }
    // How yaro ends: the session's status, 128 + a signal, or 0.
    int exit_status() const;
    // A mark of the host's own (ASCII, a few letters) kept at the caption
    // line's end while the keys' own marks are not shown.
    void set_standing_mark(std::string mark) { standing_mark_ = std::move(mark); }

private:
    using Clock = std::chrono::steady_clock;

    // Whether the run ahead from power on ends at this idle point.
    bool head_start_over(const pc::Machine& machine, Clock::time_point now) const;
    void start_clock(const pc::Machine& machine, Clock::time_point now);
    // Throws MachineStop when yaro is to end.
    void end_if_asked(pc::Machine& machine, Clock::time_point now);
    // Gives up on time the machine lost while it was busy.
    void catch_up(const pc::Machine& machine, Clock::time_point now);
    // Waits for input or the machine's next event; whether it slept.
    bool sleep(pc::Machine& machine, Clock::time_point now);
    // Whether the work under way has moved on lately.
    bool work_moving();
    Clock::time_point real_time_at(pc::Clocks clocks) const;
    void take_input(Clock::time_point now);
    void quit();
    void feed(pc::Machine& machine);
    void redraw(pc::Machine& machine, Clock::time_point now);
    std::string status() const;

    // What a drawing depends on, told without reading the screen: a
    // redraw with all of it as at the last is skipped (a sleep of a
    // quantum, hundreds a second while a resident works, draws nothing).
    struct Drawn {
        uint64_t video_writes = 0;
        uint16_t segment = 0;
        uint16_t start = 0;
        uint16_t cursor = 0;
        bool cursor_hidden = false;
        uint8_t mode_select = 0;
        std::string caption;
        std::string status;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };
    Drawn drawn_now(const pc::Machine& machine) const;
    void invalidate_view();

    Terminal& terminal_;
    const synth::CaptionSink& captions_;
    std::variant<KittyDecoder, FallbackDecoder> decoder_;
    EditingKeys editing_keys_;
    KeyEvents waiting_;
    size_t next_event_ = 0;
    bool fed_ = false;  // an event went to the machine at this idle point
    ScreenView view_;
    std::optional<Drawn> drawn_;  // none: the view is to be drawn whole

    bool started_ = false;
    Clock::time_point real_base_;
    pc::Clocks virtual_base_ = 0;
    Clock::time_point last_input_check_;
    Clock::time_point last_input_;
    Clock::time_point last_redraw_;

    std::function<bool()> work_under_way_;
    std::function<uint64_t()> work_progress_;
    uint64_t progress_seen_ = 0;
    int looks_without_progress_ = 0;
    bool running_ahead_ = false;
    std::function<bool()> waiting_for_user_;
    std::optional<std::string> start_note_;
    std::function<void()> on_quit_;
    bool quit_ = false;
    std::optional<int> session_status_;
    std::string standing_mark_;
};

}  // namespace host
