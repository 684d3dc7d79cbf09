#include "host/scenario/event_log.h"

#include <cstdio>
#include <string>

namespace host {

std::string format_ticks(pc::Clocks time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", pc::to_ticks(time));
    return text;
}

void EventLog::line(std::string_view text) {
    if (quiet_) return;
    out_ << text << '\n';
}

void EventLog::event(pc::Clocks time, std::string_view text) {
    if (quiet_) return;
    out_ << format_ticks(time) << ' ' << text << '\n';
}

void EventLog::failure(pc::Clocks time, std::string_view file, int line, std::string_view message) {
    out_ << format_ticks(time) << " FAIL " << file << ':' << line << ": " << message << '\n';
}

void EventLog::tally(int passed, int failed) {
    out_ << passed << " passed, " << failed << " failed" << std::endl;
}

}  // namespace host
