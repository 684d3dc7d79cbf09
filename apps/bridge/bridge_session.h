#pragma once
// One run of a host program in the terminal bridge, on the virtual PC: the
// program's terminal mirrored into video memory through INT 10h, the PC's
// keys (INT 16h, so that a resident screen reader sees them first) typed
// into the program's terminal. After each key the program gets time to
// answer before the keyboard is asked again, so that what the PC's screen
// shows next is the program's answer to that key.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "apps/bridge/bridge_config.h"
#include "apps/bridge/pty_process.h"
#include "apps/bridge/screen_mirror.h"
#include "apps/bridge/terminal_screen.h"
#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace apps::bridge {

constexpr int kRows = 25;
constexpr int kColumns = 80;

class BridgeSession {
public:
    BridgeSession(pc::Machine& machine, const BridgeConfig& config);
    ~BridgeSession();
    BridgeSession(const BridgeSession&) = delete;
    BridgeSession& operator=(const BridgeSession&) = delete;

    // Runs `argv` to its end and returns its exit status; kCannotRun, and
    // `error` says why, when no terminal could be made for it.
    int run(const std::vector<std::string>& argv, std::string& error);

private:
    class BiosVideo;

    // Reads what the program has written, answers its queries, updates the
    // PC's screen; whether anything came.
    bool pump();
    void mirror();
    bool finished();
    void wait_for_answer();
    // One quantum of the machine's time, and as much real time, waiting.
    void wait_a_moment();

    std::vector<PcCell> wanted_screen() const;
    uint8_t pc_character(char32_t c) const;

    bool key_waiting();
    pc::KeyWord read_key();

    pc::Machine& machine_;
    const BridgeConfig& config_;
    std::unique_ptr<BiosVideo> video_;
    TerminalScreen terminal_;
    ScreenMirror mirror_;
    std::unique_ptr<PtyProcess> process_;
    std::chrono::steady_clock::time_point last_output_;
};

}  // namespace apps::bridge
