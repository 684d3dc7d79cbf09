#pragma once
// A sink that writes down what the synthesizer said, with the virtual time:
// kept in memory, and written one event a line when given a stream, e.g.
//   12.50 say "system ready " volume 12 pitch 24 rate E
//   13.02 silence

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "synth/sink.h"

namespace synth {

// Text in double quotes with C escapes, control characters as \xHH, and
// the bytes from 0x80 up in UTF-8 as the PC's code page has them (0x82 é).
std::string quote(std::string_view text);
// The time in ticks with two decimals, then the event.
std::string transcript_line(const Utterance& spoken);
std::string transcript_line(const Silence& silence);

class TranscriptSink : public Sink {
public:
    using Event = std::variant<Utterance, Silence>;

    TranscriptSink() = default;
    explicit TranscriptSink(std::ostream& out) : out_(&out) {}
    // Writes to a new file; throws std::runtime_error when it cannot be made.
    // A write that fails (a full disk) throws std::runtime_error too.
    explicit TranscriptSink(const std::filesystem::path& file);

    void utterance(const Utterance& spoken) override;
    void silence(const Silence& silence) override;

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }

private:
    void write(const std::string& line);

    std::ofstream file_;
    std::ostream* out_ = nullptr;
    std::string name_;  // the file's, for the message when a write fails
    std::vector<Event> events_;
};

}  // namespace synth
