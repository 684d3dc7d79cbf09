#pragma once
// One run of a host program in the terminal bridge, on the virtual PC: the
// program's terminal mirrored into video memory through INT 10h, the PC's
// keys (INT 16h, so that a resident screen reader sees them first) typed
// into the program's terminal. After each key the program gets time to
// answer before the keyboard is asked again, so that what the PC's screen
// shows next is the program's answer to that key.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/bridge/bridge_config.h"
#include "apps/bridge/pty_process.h"
#include "apps/bridge/scrollback_review.h"
#include "apps/bridge/screen_mirror.h"
#include "apps/bridge/stand_ins.h"
#include "apps/bridge/terminal_screen.h"
#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace apps::bridge {

constexpr int kRows = 25;
constexpr int kColumns = 80;

class BridgeSession : private pc::HostWaker {
public:
    BridgeSession(pc::Machine& machine, const BridgeConfig& config);
    ~BridgeSession();
    BridgeSession(const BridgeSession&) = delete;
    BridgeSession& operator=(const BridgeSession&) = delete;

    // Runs `argv` to its end and returns its exit status; kCannotRun, and
    // `error` says why, when no terminal could be made for it.
    int run(const std::vector<std::string>& argv, std::string& error);
    // Whether the PC's cursor follows a menu's bar after a key (on unless
    // turned off); see highlight_tracker.h.
    void track_highlight(bool on) { track_highlight_ = on; }

private:
    class BiosVideo;

    // Reads what the program has written, answers its queries, updates the
    // PC's screen; whether anything came.
    bool pump();
    // The real time a read of the program's output took, gone by on the PC.
    void spend_on_the_pc(std::chrono::steady_clock::duration spent);
    // Feeds the terminal everything the program has written by now (or
    // until a key is pressed, or for at most kLongestFlood); the bytes read.
    size_t take_output();
    void mirror();
    // Between two heard writes of the mirror: a key waiting makes the rest
    // unheard, output waiting leaves it for the mirror of the new screen.
    Yield yield_to_program();
    // A flood has rested: its last screen is heard whole.
    void end_flood();
    bool finished();
    void wait_for_answer();
    // An idle point of the PC's. A host that sleeps there wakes for the
    // program's output, its end, or `wake_at_`; under any other host the
    // bridge waits a quantum of real time itself.
    void wait_a_moment();
    void add_wakes(pc::HostWake& wake) const override;

    std::vector<PcCell> wanted_screen() const;
    // The terminal's cell shown in `row` now: the live screen's, or the
    // history's while it is reviewed.
    TerminalCell shown_cell(int row, int column) const;

    // The copy key (Ctrl+F12): the shown line under the hardware cursor
    // (the screen reader's review cursor when that is active) to the host's
    // clipboard.
    bool copy_key(pc::KeyWord key);
    std::u32string line_in_row(int row) const;

    bool key_waiting();
    // The same, as the wait for a key of a session with nothing to show
    // when the program waits for input too.
    bool key_waiting_for_program(bool program_waits);
    // Whether the host program waits for input (PtyProcess::waits_for_input,
    // asked again at most every kProgramAskInterval) and has for the
    // answer's quiet time, with no output since.
    bool program_waits_for_input();
    // The next key without taking it; none when no key is waiting.
    std::optional<pc::KeyWord> peek_key();
    pc::KeyWord read_key();

    pc::Machine& machine_;
    const BridgeConfig& config_;
    std::unique_ptr<BiosVideo> video_;
    TerminalScreen terminal_;
    ScreenMirror mirror_;
    // Finding a form is slow for a character outside the code page; it is
    // found once and kept, so wanted_screen may stay const.
    mutable StandIns stand_ins_;
    std::unique_ptr<PtyProcess> process_;
    std::chrono::steady_clock::time_point last_output_;
    // When the host was last asked whether the program waits for input,
    // and since when it has been found waiting.
    std::chrono::steady_clock::time_point program_asked_;
    std::optional<std::chrono::steady_clock::time_point> waiting_since_;
    // The moment the bridge stops waiting for the program, while it waits.
    std::optional<std::chrono::steady_clock::time_point> wake_at_;
    bool track_highlight_ = true;
    ScrollbackReview review_;
    // The PC's screen and the program's cursor when the last key was typed.
    std::optional<std::vector<PcCell>> screen_at_key_;
    TerminalPosition cursor_at_key_;
    // The last key was Up or Down, and the line a pager scrolled in then.
    bool line_key_ = false;
    std::optional<TerminalPosition> line_in_;
    // A screen has been presented whole since the last key.
    bool answered_ = false;
    // Output kept coming for the longest time a read takes: the screens are
    // put into video memory unheard until it rests.
    bool flooding_ = false;
    bool presenting_ = false;
    // The program has ended: its last screen is mirrored whole, with no
    // yielding to output that will not come.
    bool ended_ = false;
    bool flood_limit_reached_ = false;
    // The character typed last, until the next look at the program's screen.
    std::optional<TypedKey> typed_;
    // The hardware cursor's row when the copy key was read.
    int copy_row_ = 0;
};

}  // namespace apps::bridge
