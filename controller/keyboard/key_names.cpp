/*
 * Turns scan codes, characters and modifier bits into the short words that stand for keys. A table
 * indexed by scan code supplies the names. The listing text picks a name by character first and
 * falls back on the table, while the macro key name joins a modifier word to the table entry
 * without its mark. Nothing here keeps state, so the calls need no order.
 */
#include "controller/keyboard/key_names.h"

#include <array>

#include "controller/keyboard/command_table.h"

namespace controller {

namespace {

// The position is the scan code, so an entry added or dropped in the middle renames every key
// after it. Too few entries still compile and leave empty names at the end.
constexpr std::array<std::string_view, kKeyNames> kKeyNameTable{
    /* 00 */ " ", "~Esc", "1", "2", "3", "4", "5", "6",
    /* 08 */ "7", "8", "9", "0", "-", "=", "~Bs", "!Tab",
    /* 10 */ "~Q", "~W", "~E", "~R", "~T", "~Y", "~U", "~I",
    /* 18 */ "~O", "~P", "~[", "~]", "Enter", "Ctrl", "~A", "~S",
    /* 20 */ "~D", "~F", "~G", "~H", "~J", "~K", "~L", "~;",
    /* 28 */ "~'", " ", "LShift", "\\", "~Z", "~X", "~C", "~V",
    /* 30 */ "~B", "~N", "~M", "~,", "~.", "~/", "RShift", "~PrtSc",
    /* 38 */ "Alt", "Space", "Caps", "F1", "F2", "F3", "F4", "F5",
    /* 40 */ "F6", "F7", "F8", "F9", "F10", "Num", "Scrl", "Home",
    /* 48 */ "Up", "PgUp", "~Pad-", "Left", "Pad5", "Right", "~Pad+", "End",
    /* 50 */ "Down", "PgDn", "Ins", "Del", "!F1", "!F2", "!F3", "!F4",
    /* 58 */ "!F5", "!F6", "!F7", "!F8", "!F9", "!F10", "^F1", "^F2",
    /* 60 */ "^F3", "^F4", "^F5", "^F6", "^F7", "^F8", "^F9", "^F10",
    /* 68 */ "~F1", "~F2", "~F3", "~F4", "~F5", "~F6", "~F7", "~F8",
    /* 70 */ "~F9", "~F10", "!PrtSc", "^Left", "^Right", "^End", "^PgDn", "^Home",
    /* 78 */ "~1", "~2", "~3", "~4", "~5", "~6", "~7", "~8",
    /* 80 */ "~9", "~0", "~-", "~=", "^PgUp", "F11", "F12", "!F11",
    /* 88 */ "!F12", "^F11", "^F12", "~F11", "~F12", "^Up", "^Pad-", "^Pad5",
    /* 90 */ "^Pad+", "^Down", "^Ins", "^Del", "^Tab", "^Pad/", "^PrtSc", "~Home",
    /* 98 */ "~Up", "~PgUp", " ", "~Left", " ", "~Right", " ", "~End",
    /* A0 */ "~Down", "~PgDn", "~Ins", "~Del", "~Pad/", "~Tab", "~Enter",
};

constexpr uint8_t kCommandKey = 0xFF;

// Control characters with a name of their own.
struct NamedCharacter {
    uint8_t character;
    std::string_view text;
};
constexpr std::array<NamedCharacter, 6> kNamedCharacters{{
    {7, "Bell"}, {8, "Bs"}, {10, "Lf"}, {12, "Ff"}, {13, "Enter"}, {27, "Esc"},
}};

// The modifier bits of a key's modifier byte.
constexpr uint8_t kShiftBit = 0x01;
constexpr uint8_t kLeftShiftBit = 0x02;
constexpr uint8_t kCtrlBit = 0x04;
constexpr uint8_t kAltBit = 0x08;
constexpr uint8_t kKeypadBit = 0x20;
constexpr uint8_t kHomeRowBit = 0x40;
constexpr uint8_t kYaroBit = 0x80;

std::string_view modifier_word(uint8_t modifier) {
    // The four low bits are compared as one value: Ctrl with Alt (0x0C) matches no case and falls
    // through to the layer bits.
    switch (modifier & 0x0F) {
        case kCtrlBit:
            return "control ";
        case kAltBit:
            return "alt ";
        case kShiftBit:
        case kLeftShiftBit:
            return "shift ";
        default:
            break;
    }
    if (modifier & kKeypadBit) return "numloc ";
    if (modifier & kYaroBit) return "zero ";
    if (modifier & kHomeRowBit) return "home ";
    return "";
}

}  // namespace

std::string_view key_name_entry(uint8_t scan) {
    return scan < kKeyNames ? kKeyNameTable[scan] : std::string_view{" "};
}

std::string macro_key_text(uint8_t character, uint8_t scan) {
    if (character == 0 && scan == 0) return "";
    const std::string blank = " ";
    // Plus and minus are named by scan code to tell the keypad from the main keys: minus with scan
    // 0x4A gives "~Pad-", with 0x0C "-".
    if (character == 0 || character == '+' || character == '-')
        return blank + std::string(key_name_entry(scan));
    // Must come before the caret form, or Enter (13) would show as "^M".
    for (const NamedCharacter& named : kNamedCharacters)
        if (named.character == character) return blank + std::string(named.text);
    // Character 1 becomes 65, shown as "^A".
    if (character < ' ') return blank + "^" + static_cast<char>(character + 64);
    if (character == ' ') return blank + "Sp";
    if (character < 127) return blank + static_cast<char>(character);
    if (character == kCommandKey) {
        // For a command token the scan byte is the command number, not a key.
        const CommandName name = command_listing_name(scan);
        return blank + (name.empty() ? std::string("Yaro") : std::string(name.view()));
    }
    return blank;
}

std::string macro_key_name(uint8_t modifier, uint8_t scan) {
    std::string_view name = key_name_entry(scan);
    // The modifier word replaces the mark: modifier 0x04 with scan 0x73 turns "^Left" into
    // "control Left ".
    if (scan != 0 && !name.empty() && (name[0] == '~' || name[0] == '!' || name[0] == '^'))
        name.remove_prefix(1);
    return std::string(modifier_word(modifier)) + std::string(name) + " ";
}

}  // namespace controller
