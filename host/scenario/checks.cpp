/*
 * Compares what the simulated machine, its synthesizer, console and drive did with what a scenario
 * expects, and words the message when they differ. An empty Failure means the expectation holds.
 * The speech, byte, tone and console checks work through records that grow as the machine runs,
 * and they differ in when they use an entry up, so the order of a scenario's expectations matters.
 * The screen, cursor, line and file checks look at the present state and leave it alone, while
 * write_screen and clear_screen change video memory.
 */
#include "host/scenario/checks.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "pc/bios_video.h"
#include "pc/cp437.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Counted in cells, not bytes; it bounds each loop over the screen below.
constexpr uint32_t kPageCells = kScreenRows * kScreenColumns;

// Lists only the values that are present, each with a leading space so that the result can
// directly follow the quoted text, as in "HI" volume 5.
std::string show_voice(const synth::Voice& voice) {
    std::string text;
    if (voice.volume) text += " volume " + std::to_string(*voice.volume);
    if (voice.pitch) text += " pitch " + std::to_string(*voice.pitch);
    return text;
}

std::string show_value(const std::optional<int>& value) {
    return value ? std::to_string(*value) : "none sent";
}

// Byte address of a cell of the page that starts at `page_cell`.
uint32_t cell_address(const pc::Machine& machine, uint32_t page_cell, uint32_t cell) {
    // A cell takes two bytes, the character and then its attribute, so cell 81 of a page starting
    // at cell 0 lies 162 bytes into the video segment. `page_cell` is also in cells, which lets
    // read_screen pass the CRTC's start address unchanged.
    return pc::linear(machine.video_segment(), 0) + (page_cell + cell) * 2;
}

// What a message quotes of what the machine did is at most this long: a
// program that printed for minutes would otherwise fill the log.
constexpr size_t kQuotedMost = 2000;

// The text quoted, or when it is longer than kQuotedMost only its end, and
// then a note of how much that is.
std::string show_end(std::string_view text) {
    // The limit applies before show() adds escapes, so the quoted result can be longer than
    // kQuotedMost. A text of 2500 characters is cut to its last 2000.
    if (text.size() <= kQuotedMost) return show(text);
    return show(text.substr(text.size() - kQuotedMost)) + " (the last " +
           std::to_string(kQuotedMost) + " of " + std::to_string(text.size()) + " characters)";
}

// Drops a CR only when an LF follows directly. A lone CR or one at the very end stays, and CR CR
// LF becomes CR LF.
std::string crlf_as_lf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

// Quotes and backslashes are escaped so that the end of the quoted text and the \x escapes stay
// unambiguous. Byte 0x07 appears as \x07, and bytes from 0x80 up go through the code page 437
// conversion. The tests use the unsigned value because a plain char may be negative there.
std::string show(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                    out += escape;
                } else {
                    out += pc::utf8_from_cp437(std::string_view(&c, 1));
                }
        }
    }
    return out + "\"";
}

Failure check_say(synth::Log<synth::Utterance>& spoken, const action::ExpectSay& expect) {
    if (spoken.empty()) return "nothing was said; expected " + show(expect.text);
    // Copied before consume(), since a reference into the pending entries need not survive their
    // removal. Consuming before the comparison means that a mismatch uses up the utterance too,
    // and the next expectation looks at the one after it.
    synth::Utterance next = spoken.pending().front();
    spoken.consume(1);
    if (next.text != expect.text)
        return "said " + show(next.text) + show_voice(next.voice) + "; expected " +
               show(expect.text);
    // Volume and pitch count only when the scenario gives them. An utterance for which none was
    // sent then fails as well, and the message says "none sent". Only the first difference is
    // reported, in the order text, volume, pitch.
    if (expect.volume && next.voice.volume != expect.volume)
        return "said " + show(next.text) + " at volume " + show_value(next.voice.volume) +
               "; expected volume " + std::to_string(*expect.volume);
    if (expect.pitch && next.voice.pitch != expect.pitch)
        return "said " + show(next.text) + " at pitch " + show_value(next.voice.pitch) +
               "; expected pitch " + std::to_string(*expect.pitch);
    return std::nullopt;
}

Failure check_say(synth::Log<synth::Utterance>& spoken, const action::ExpectSayMatches& expect) {
    if (spoken.empty()) return "nothing was said; expected a match of " + show(expect.pattern.text());
    synth::Utterance next = spoken.pending().front();
    spoken.consume(1);
    // The pattern has to cover the whole utterance; a match of some part of it is not enough.
    if (!expect.pattern.matches_whole(next.text))
        return "said " + show(next.text) + ", which does not match " + show(expect.pattern.text());
    return std::nullopt;
}

Failure check_nothing(const synth::Log<synth::Utterance>& spoken) {
    if (spoken.empty()) return std::nullopt;
    std::string said;
    const auto& pending = spoken.pending();
    for (size_t i = 0; i < pending.size(); ++i) {
        // Tested before an entry is added, so at least one utterance is quoted and the list may
        // overshoot the limit by one entry. If two of five utterances fill it, the message ends
        // with "and 3 more".
        if (said.size() >= kQuotedMost) {
            said += " and " + std::to_string(pending.size() - i) + " more";
            break;
        }
        said += (said.empty() ? "" : ", ") + show_end(pending[i].text);
    }
    return "expected nothing said, but heard " + said;
}

Failure check_sent(synth::Log<uint8_t>& received, const action::ExpectSent& expect) {
    const std::vector<uint8_t>& bytes = received.pending();
    // Takes at most as many bytes as are expected. When fewer have arrived, `got` is shorter and
    // the comparison fails without reading past the end.
    std::string got(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                       bytes.size(), expect.bytes.size())));
    if (got != expect.bytes) {
        // Quotes up to 16 bytes beyond the expected length, to show what followed, and marks any
        // further ones with "...".
        std::string more(bytes.begin(),
                         bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(
                                             bytes.size(), expect.bytes.size() + 16)));
        return "the synthesizer received " + show(more) +
               (bytes.size() > more.size() ? "..." : "") + "; expected " + show(expect.bytes);
    }
    // The comparison has shown that at least this many bytes are pending. With 5 received and 3
    // expected, the last 2 remain for the next check.
    received.consume(expect.bytes.size());
    return std::nullopt;
}

Failure check_beep(std::span<const pc::Tone> tones, std::size_t& next,
                   const action::ExpectBeep& expect) {
    if (next >= tones.size())
        return "no tone sounded; expected " + std::to_string(expect.hz) + " Hz for " +
               std::to_string(expect.ticks) + " ticks";
    // Advances `next` before comparing, so a wrong tone is used up like a right one; when there is
    // no tone, `next` stays put.
    const pc::Tone& tone = tones[next++];
    pc::Clocks length = tone.end - tone.start;
    pc::Clocks wanted = pc::Clocks{expect.ticks} * pc::kClocksPerTick;
    // Subtracts the smaller from the larger so that the difference cannot go below zero. A
    // difference of exactly one tick still passes: for 9 expected ticks, lengths from 8 to 10 are
    // accepted.
    pc::Clocks off = length > wanted ? length - wanted : wanted - length;
    if (tone.hz != expect.hz || off > pc::kClocksPerTick) {
        char found[96];
        std::snprintf(found, sizeof found, "a tone of %u Hz for %.2f ticks sounded", tone.hz,
                      pc::to_ticks(length));
        return std::string(found) + "; expected " + std::to_string(expect.hz) + " Hz for " +
               std::to_string(expect.ticks) + " ticks";
    }
    return std::nullopt;
}

Failure check_no_beep(std::span<const pc::Tone> tones, std::size_t next, bool sounding) {
    if (next < tones.size()) {
        const pc::Tone& tone = tones[next];
        char found[96];
        std::snprintf(found, sizeof found, "a tone of %u Hz for %.2f ticks sounded", tone.hz,
                      pc::to_ticks(tone.end - tone.start));
        return std::string(found) + "; expected no beep";
    }
    // A tone that is still sounding fails the check even when the list holds no unchecked entry.
    if (sounding) return "a tone is sounding; expected no beep";
    return std::nullopt;
}

Failure ConsoleRecord::check(const action::ExpectConsole& expect) {
    // Converts the whole pending text at once, so a CR and its LF pair up even if add() received
    // them separately. It must come before the clear below, as the comparisons and messages use
    // this copy.
    std::string output = crlf_as_lf(pending_);
    using Form = action::ExpectConsole::Form;
    // Clears whether or not the expectation then holds. "Lacks" keeps the text so that a later
    // check can still examine the same output.
    if (expect.form != Form::kLacks) pending_.clear();
    switch (expect.form) {
        case Form::kExactly:
            if (output == expect.text) return std::nullopt;
            return "the console had " + show_end(output) + "; expected " + show(expect.text);
        case Form::kMatches:
            if (expect.pattern->matches_whole(output)) return std::nullopt;
            return "the console had " + show_end(output) + ", which does not match " +
                   show(expect.pattern->text());
        case Form::kContains:
            if (output.find(expect.text) != std::string::npos) return std::nullopt;
            return "the console had " + show_end(output) + ", which does not contain " +
                   show(expect.text);
        case Form::kLacks:
            if (output.find(expect.text) == std::string::npos) return std::nullopt;
            return "the console had " + show_end(output) + ", which contains " + show(expect.text);
    }
    return std::nullopt;
}

std::string read_screen(const pc::Machine& machine, int row, int col, std::size_t count) {
    // The CRTC's start address is the page on display.
    uint32_t page = machine.crtc.start_address();
    uint32_t first = static_cast<uint32_t>(row * kScreenColumns + col);
    std::string text;
    // Runs on from the end of one row into the next but stops at the end of the page, so the
    // result can be shorter than `count`. On a page of 25 rows by 80 columns, reading 5 characters
    // from row 24, column 78 yields 2.
    for (uint32_t cell = first; cell < kPageCells && text.size() < count; ++cell)
        text += static_cast<char>(machine.memory.read8(cell_address(machine, page, cell)));
    return text;
}

Failure check_screen(const pc::Machine& machine, const action::ExpectScreen& expect) {
    // Text that would run past the end of the page comes back shorter and therefore fails the
    // comparison.
    std::string found = read_screen(machine, expect.row, expect.col, expect.text.size());
    if (found == expect.text) return std::nullopt;
    return "the screen has " + show(found) + " at " + std::to_string(expect.row) + " " +
           std::to_string(expect.col) + "; expected " + show(expect.text);
}

Failure check_cursor(const pc::Machine& machine, const action::ExpectCursor& expect) {
    // Both addresses count cells. They become int before the subtraction so that a cursor ahead of
    // the page gives a negative cell instead of wrapping. With 80 columns, a start of 2000 and a
    // cursor at 2165 give cell 165, which is row 2, column 5.
    int cell = int{machine.crtc.cursor_address()} - int{machine.crtc.start_address()};
    int row = cell / kScreenColumns;
    int col = cell % kScreenColumns;
    if (cell >= 0 && row == expect.row && col == expect.col) return std::nullopt;
    if (cell < 0 || cell >= static_cast<int>(kPageCells))
        return "the cursor is off the page on display (cell " + std::to_string(cell) +
               "); expected " + std::to_string(expect.row) + " " + std::to_string(expect.col);
    return "the cursor is at " + std::to_string(row) + " " + std::to_string(col) + "; expected " +
           std::to_string(expect.row) + " " + std::to_string(expect.col);
}

Failure check_line(pc::Machine& machine, const action::ExpectLine& expect) {
    int ports = machine.options().serial_ports;
    // Ports count from 1, so a machine with 2 ports has COM1 and COM2. This test comes first so
    // that com() is not asked for a port above that number.
    if (expect.port > ports)
        return "the machine has no COM" + std::to_string(expect.port) + " (machine ports " +
               std::to_string(ports) + ")";
    pc::LineSettings line = machine.com(expect.port).line();
    if (line == expect.line) return std::nullopt;
    return "COM" + std::to_string(expect.port) + " is set to " + pc::to_string(line) +
           "; expected " + pc::to_string(expect.line);
}

Failure check_file(const dos::HostDrive& drive, const action::ExpectFile& expect) {
    std::optional<std::string> content = drive.read_file(expect.path);
    if (!content)
        return expect.path + " does not exist; expected it to hold " + show(expect.content);
    // Compared byte for byte; unlike console output, CR LF is not read as LF here.
    if (*content == expect.content) return std::nullopt;
    return expect.path + " holds " + show(*content) + "; expected " + show(expect.content);
}

Failure check_nofile(const dos::HostDrive& drive, const action::ExpectNoFile& expect) {
    if (!drive.host_path(expect.path)) return std::nullopt;
    return expect.path + " exists; expected no such file";
}

Failure check_size(const dos::HostDrive& drive, const action::ExpectSize& expect) {
    std::optional<fs::path> file = drive.host_path(expect.path);
    std::error_code error;
    // A path that leads to something other than a regular file, such as a directory, is reported
    // as not existing. The error_code overloads return instead of throwing, so a file system error
    // does not end the run here.
    if (!file || !fs::is_regular_file(*file, error))
        return expect.path + " does not exist; expected " + std::to_string(expect.size) + " bytes";
    uint64_t size = fs::file_size(*file, error);
    if (size == expect.size) return std::nullopt;
    return expect.path + " has " + std::to_string(size) + " bytes; expected " +
           std::to_string(expect.size);
}

// Writes to page 0 whatever page is on display, so read_screen sees the text only while the CRTC's
// start address lies in that page. Each character takes a cell, control characters included, and
// text beyond the end of the page is dropped. Without an attribute, the cells keep the one they
// have.
void write_screen(pc::Machine& machine, const action::Screen& screen) {
    uint32_t cell = static_cast<uint32_t>(screen.row * kScreenColumns + screen.col);
    for (char c : screen.text) {
        if (cell >= kPageCells) return;
        uint32_t address = cell_address(machine, 0, cell++);
        machine.memory.write8(address, static_cast<uint8_t>(c));
        if (screen.attribute) machine.memory.write8(address + 1, *screen.attribute);
    }
}

// Resets characters and attributes of page 0 only; the cursor and the CRTC's start address stay as
// they are.
void clear_screen(pc::Machine& machine) {
    for (uint32_t cell = 0; cell < kPageCells; ++cell) {
        uint32_t address = cell_address(machine, 0, cell);
        machine.memory.write8(address, pc::video::kBlank);
        machine.memory.write8(address + 1, pc::video::kNormalAttribute);
    }
}

}  // namespace host
