#pragma once
// How keys are shown and spoken by the macro dialogs and the placemarkers:
// the key-name table by scan code (the BIOS's extended codes included),
// the text of a key in a macro's listing, and the name of a macro or
// placemarker key with its modifier word.

#include <cstdint>
#include <string>
#include <string_view>

namespace controller {

inline constexpr int kKeyNames = 167;  // scan codes 0x00 to 0xA6

// The table's entry: "~" marks an Alt combination, "!" a Shift one and "^"
// a Ctrl one among the extended codes. Beyond the table, a blank.
std::string_view key_name_entry(uint8_t scan);

// A key of a macro as the editor shows it, with its leading blank; empty
// for the end of the macro (0, 0).
std::string macro_key_text(uint8_t character, uint8_t scan);

// A macro key's name: the modifier word, the key's name and a blank
// ("alt M ").
std::string macro_key_name(uint8_t modifier, uint8_t scan);

}  // namespace controller
