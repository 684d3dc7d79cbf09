#pragma once
// The interactive front end: the machine's idle handler when a person uses
// yaro in a terminal. At each idle point it lets virtual time follow real
// time (sleeping while the machine is ahead, until a key comes), turns the
// terminal's keys into the PC keyboard's scan codes, and redraws the
// terminal from video memory a few times a frame of real time.

#include <chrono>
#include <optional>
#include <variant>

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
// The machine may run this far ahead of real time before it sleeps, and
// fall this far behind before its time is given up on.
constexpr auto kLeadBeforeSleep = std::chrono::milliseconds(2);
constexpr auto kLargestLag = std::chrono::milliseconds(100);
// Keys wait in the front end while the BIOS buffer holds this many, so a
// paste does not overflow it.
constexpr int kBufferRoom = 10;

class FrontEnd : public pc::IdleHandler {
public:
    FrontEnd(Terminal& terminal, const synth::CaptionSink& captions);

    void on_idle(pc::Machine& machine) override;

    // The session's program ended with `status`: yaro ends too.
    void end_session(int status) { session_status_ = status; }
    // How yaro ends: the session's status, 128 + a signal, or 0.
    int exit_status() const;

private:
    using Clock = std::chrono::steady_clock;

    void pace(pc::Machine& machine, Clock::time_point now);
    void take_input(Clock::time_point now);
    void feed(pc::Machine& machine);
    void redraw(pc::Machine& machine, Clock::time_point now);
    std::string status() const;

    Terminal& terminal_;
    const synth::CaptionSink& captions_;
    std::variant<KittyDecoder, FallbackDecoder> decoder_;
    KeyEvents waiting_;
    size_t next_event_ = 0;
    ScreenView view_;

    bool started_ = false;
    Clock::time_point real_base_;
    pc::Clocks virtual_base_ = 0;
    Clock::time_point last_input_check_;
    Clock::time_point last_input_;
    Clock::time_point last_redraw_;

    bool quit_ = false;
    std::optional<int> session_status_;
};

}  // namespace host
