#pragma once
// What the scenario runner prints: one event a line, each after the virtual
// time in ticks. Quiet, only failures get through; the tally is printed last
// whatever the mode. Its writers may be on different threads (the runner's
// watchdog); each line is written whole.

#include <mutex>
#include <ostream>
#include <string_view>

#include "pc/clock.h"

namespace host {

class EventLog {
public:
    EventLog(std::ostream& out, bool quiet) : out_(out), quiet_(quiet) {}

    bool quiet() const { return quiet_; }
    // A line already prefixed with its time (the synthesizer's transcript).
    void line(std::string_view text);
    void event(pc::Clocks time, std::string_view text);
    void failure(pc::Clocks time, std::string_view file, int line, std::string_view message);
    void tally(int passed, int failed);
    void flush();

private:
    std::ostream& out_;
    bool quiet_;
    std::mutex writing_;
};

// "12.50": the transcript's time format.
std::string format_ticks(pc::Clocks time);

}  // namespace host
