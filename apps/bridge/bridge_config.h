#pragma once
// What the host tells the terminal bridge: the program a session runs when
// BRIDGE is given none, and how patient to be with the program after a key.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace apps::bridge {

// After a key the program gets this long to start answering, and its answer
// is taken as complete once its output has been quiet this long. The
// first covers an editor's redraw after a cursor key even on a busy
// machine; the second, output written in a few pieces.
constexpr std::chrono::milliseconds kAnswerQuiet{20};
constexpr std::chrono::milliseconds kAnswerCap{200};

struct BridgeConfig {
    // Whether BRIDGE may run host programs at all: a scenario's machine
    // runs them only when its command line allows it.
    bool host_programs = false;
    // Run when BRIDGE's command line names no program (the user's shell,
    // or the program yaro was started with); empty: BRIDGE alone does
    // nothing.
    std::vector<std::string> session_command;
    // Told the exit status when a run of the session command has ended.
    std::function<void(int status)> on_session_end;
    // Added to the host program's environment ("NAME=value").
    std::vector<std::string> environment = {"TERM=xterm"};
    // Given the line the copy key took (code points, its trailing blanks
    // dropped), for the host's clipboard; unset, the key does nothing.
    std::function<void(const std::u32string& line)> copy_line;
    std::chrono::milliseconds answer_quiet = kAnswerQuiet;
    std::chrono::milliseconds answer_cap = kAnswerCap;
};

}  // namespace apps::bridge
