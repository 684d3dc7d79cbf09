#include "host/scenario/event_log.h"

#include <cstdio>
#include <string>

namespace host {

std::string format_ticks(pc::Clocks time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", pc::to_ticks(time));
    return text;
}

namespace {
// The length of a UTF-8 sequence at the start of `text` for a character
// from U+00A0 up (no control character of either range), 0 for none.
size_t printable_sequence(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t length = byte(0) >= 0xF0 && byte(0) < 0xF5 ? 4 : byte(0) >= 0xE0 ? 3 : byte(0) >= 0xC2 ? 2 : 0;
    if (length == 0 || text.size() < length) return 0;
    uint32_t code = byte(0) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    static constexpr uint32_t kLeast[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
    return length;
}

// What a scenario brings in (a file's name, its words in a message, an
// echo) reaches the terminal with every control character and every byte
// that is no UTF-8 as \xHH: no control sequence of the scenario's gets to
// the terminal.
std::string printable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[i++];
            continue;
        }
        if (size_t length = byte >= 0x80 ? printable_sequence(text.substr(i)) : 0) {
            out += text.substr(i, length);
            i += length;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        out += escape;
        ++i;
    }
    return out;
}
}  // namespace

void EventLog::line(std::string_view text) {
    if (quiet_) return;
    std::lock_guard lock(writing_);
    out_ << printable(text) << '\n';
}

void EventLog::event(pc::Clocks time, std::string_view text) {
    if (quiet_) return;
    std::lock_guard lock(writing_);
    out_ << format_ticks(time) << ' ' << printable(text) << '\n';
}

void EventLog::failure(pc::Clocks time, std::string_view file, int line, std::string_view message) {
    std::lock_guard lock(writing_);
    out_ << format_ticks(time) << " FAIL " << printable(file) << ':' << line << ": " << printable(message) << '\n';
}

void EventLog::tally(int passed, int failed) {
    std::lock_guard lock(writing_);
    out_ << passed << " passed, " << failed << " failed" << std::endl;
}

void EventLog::flush() {
    std::lock_guard lock(writing_);
    out_.flush();
}

}  // namespace host
