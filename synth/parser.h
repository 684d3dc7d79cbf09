#pragma once
// The synthesizer's protocol, one byte at a time: text collects until a
// carriage return speaks it; Ctrl-E starts a command; Ctrl-X cuts what has
// not been spoken yet. Timing and buffering are the device's business.

#include <cstdint>
#include <optional>
#include <string>

#include "synth/sink.h"

namespace synth {

class Parser {
public:
    struct Result {
        enum class Kind { kNothing, kUtterance, kSilence, kCommand };
        Kind kind = Kind::kNothing;
        std::string text;  // kUtterance
        Voice voice;       // kUtterance: the voice at the carriage return
        Command command;   // kCommand
    };

    // Takes one byte and says what it completed.
    Result feed(uint8_t byte);

    const Voice& voice() const { return voice_; }
    const std::optional<Command>& mode() const { return mode_; }

private:
    Result finish_command(char letter);
    Result end_of_text();

    std::string text_;
    bool in_command_ = false;
    std::optional<int> command_value_;
    // Between a Ctrl-X and the carriage return of its silence sequence; a
    // further Ctrl-X there is part of the same silence.
    bool in_silence_ = false;
    Voice voice_;
    std::optional<Command> mode_;
};

}  // namespace synth
