#pragma once
// What the synthesizer hands on: utterances with the voice they were spoken
// in, and silences. A sink turns them into sound, a transcript, or bytes for
// a real synthesizer.

#include <optional>
#include <string>

#include "pc/clock.h"

namespace synth {

// Ctrl-E, optional decimal digits, one letter.
struct Command {
    char letter = 0;
    std::optional<int> value;  // absent when no digits came
    friend bool operator==(const Command&, const Command&) = default;
};

// The voice values last set. Nothing is assumed about a value never sent:
// the synthesizer's own default is not ours to know.
struct Voice {
    std::optional<int> volume;    // n V
    std::optional<int> pitch;     // n P
    std::optional<Command> rate;  // the rate letter, C or E, as sent
    friend bool operator==(const Voice&, const Voice&) = default;
};

struct Utterance {
    std::string text;  // what came before the carriage return, without commands
    Voice voice;
    pc::Clocks time = 0;  // when the carriage return arrived
    friend bool operator==(const Utterance&, const Utterance&) = default;
};

struct Silence {
    pc::Clocks time = 0;  // when the Ctrl-X arrived
    friend bool operator==(const Silence&, const Silence&) = default;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void utterance(const Utterance& spoken) = 0;
    // Stop speaking at once and forget anything queued.
    virtual void silence(const Silence& silence) = 0;
};

}  // namespace synth
