#pragma once
// The checks behind `expect`: each compares what the machine did with what
// the scenario says, consumes what the scenario's rules say it consumes, and
// returns nothing when the expectation holds or a message saying what was
// found instead.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "dos/files.h"
#include "host/scenario/scenario.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "synth/log.h"
#include "synth/sink.h"

namespace host {

using Failure = std::optional<std::string>;

// The next utterance, consumed whether or not it matches: each is checked once.
Failure check_say(synth::Log<synth::Utterance>& spoken, const action::ExpectSay& expect);
Failure check_say(synth::Log<synth::Utterance>& spoken, const action::ExpectSayMatches& expect);
// Nothing spoken that no `expect say` has checked yet; consumes nothing.
Failure check_nothing(const synth::Log<synth::Utterance>& spoken);
// The received bytes not yet matched begin with these; consumed only on a match.
Failure check_sent(synth::Log<uint8_t>& received, const action::ExpectSent& expect);
// The tone at `next` (then consumed), HZ exactly and TICKS within one tick.
Failure check_beep(std::span<const pc::Tone> tones, std::size_t& next,
                   const action::ExpectBeep& expect);
// No tone from `next` on, and none sounding now; consumes nothing.
Failure check_no_beep(std::span<const pc::Tone> tones, std::size_t next, bool sounding);

// Console output not yet checked, collected as programs write it.
class ConsoleRecord {
public:
    void add(std::string_view text) { pending_ += text; }
    void forget() { pending_.clear(); }
    const std::string& pending() const { return pending_; }
    // Every form but "lacks" takes all of it; CR LF is read as LF.
    Failure check(const action::ExpectConsole& expect);

private:
    std::string pending_;
};

// The characters of the active page from ROW, COL on, row after row.
std::string read_screen(const pc::Machine& machine, int row, int col, std::size_t count);
Failure check_screen(const pc::Machine& machine, const action::ExpectScreen& expect);
Failure check_cursor(const pc::Machine& machine, const action::ExpectCursor& expect);
Failure check_line(pc::Machine& machine, const action::ExpectLine& expect);

// Files on drive C:, found as DOS finds them.
Failure check_file(const dos::HostDrive& drive, const action::ExpectFile& expect);
Failure check_nofile(const dos::HostDrive& drive, const action::ExpectNoFile& expect);
Failure check_size(const dos::HostDrive& drive, const action::ExpectSize& expect);

// Writes into page 0 of video memory, as a program would.
void write_screen(pc::Machine& machine, const action::Screen& screen);
void clear_screen(pc::Machine& machine);

// Text for messages: quoted, code page 437 shown as its glyphs.
std::string show(std::string_view bytes);

}  // namespace host
