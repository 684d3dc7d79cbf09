#pragma once
// What each command says: the name it speaks in help mode, whether it
// announces that name every time it runs, the name the macro listing shows
// for it, and what it does while help mode is on.

#include <cstdint>
#include <string_view>

#include "controller/commands/command_numbers.h"

namespace controller {

// A command's fixed text as it is stored: the characters, a NUL, then one
// byte holding the index of the last character (the length minus one), which
// is what speak_raw takes.
struct CommandName {
    const char* text = nullptr;  // nullptr: the command has no name
    uint8_t last_index = 0;

    constexpr bool empty() const { return text == nullptr; }
    constexpr std::string_view view() const {
        return empty() ? std::string_view{} : std::string_view{text, last_index + 1u};
    }
};

// The name spoken in help mode (and as the label), keyboard channel.
// The cursor switch (command 2) has no fixed name: it speaks the name of the
// cursor command it concerns, "p c cursor " or "yaro cursor " (commands 40
// and 41).
CommandName command_spoken_name(uint8_t number);

// The name shown for a command key in a macro listing; mostly the spoken
// name, sometimes shorter or different, and missing for the commands a macro
// never shows by name.
CommandName command_listing_name(uint8_t number);

// True for the commands that speak their name every time they run (outside
// quiet mode), not only in help mode.
bool command_announces_name(uint8_t number);

// What a command does while help mode is on.
enum class HelpAction : uint8_t {
    kNone,       // empty entry
    kSpeakName,  // names itself and does nothing else
    kAct,        // does its work as usual
};
HelpAction command_help_action(uint8_t number);

}  // namespace controller
