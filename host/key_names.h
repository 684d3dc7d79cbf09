#pragma once
// The keys of an IBM PC keyboard by name, as scenario files and the terminal
// front end name them, and the key (with Shift) that types each character.

#include <cstddef>
#include <optional>
#include <string_view>

#include "pc/keyboard_controller.h"

namespace host {

struct KeyName {
    std::string_view name;
    pc::KeyCode code;
};

// Case does not matter: "esc", "Esc" and "ESC" are the same key.
std::optional<pc::KeyCode> key_by_name(std::string_view name);
std::string_view name_of(pc::KeyCode code);
// The number of characters of the longest name key_by_name knows.
size_t longest_key_name();

struct TypedKey {
    pc::KeyCode key;
    bool shift;
};
// The key that types `c` on a US layout (Enter for '\n' and '\r', Tab,
// Backspace for '\b', Esc for 0x1B); nothing for other control characters.
std::optional<TypedKey> key_for_char(char c);

}  // namespace host
