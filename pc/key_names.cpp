/*
 * Translates between key names, key codes and typed characters by searching two constant tables
 * from front to back. key_for_char turns a character into a key plus a Shift state: control
 * characters and space are given directly, while the rest go by way of key_by_name, with a
 * one-character string as the name. The names in the key table are therefore also what typing
 * depends on.
 */
#include "pc/key_names.h"

#include <array>
#include <cctype>

namespace pc {

namespace {

// A key without the E0 prefix.
constexpr KeyCode plain(uint8_t scan) { return {scan, false, false}; }
// A key sent with the E0 prefix. The prefix alone tells it from the keypad or main key with the
// same scan code: 47 is KP7, E0 47 is Home.
constexpr KeyCode grey(uint8_t scan) { return {scan, true, false}; }

// Set-1 make codes.
constexpr std::array<KeyName, 104> kKeys{{
    {"Esc", plain(0x01)},       {"1", plain(0x02)},          {"2", plain(0x03)},
    {"3", plain(0x04)},         {"4", plain(0x05)},          {"5", plain(0x06)},
    {"6", plain(0x07)},         {"7", plain(0x08)},          {"8", plain(0x09)},
    {"9", plain(0x0A)},         {"0", plain(0x0B)},          {"-", plain(0x0C)},
    {"=", plain(0x0D)},         {"Backspace", plain(0x0E)},  {"Tab", plain(0x0F)},
    {"q", plain(0x10)},         {"w", plain(0x11)},          {"e", plain(0x12)},
    {"r", plain(0x13)},         {"t", plain(0x14)},          {"y", plain(0x15)},
    {"u", plain(0x16)},         {"i", plain(0x17)},          {"o", plain(0x18)},
    {"p", plain(0x19)},         {"[", plain(0x1A)},          {"]", plain(0x1B)},
    {"Enter", plain(0x1C)},     {"Ctrl", plain(0x1D)},       {"a", plain(0x1E)},
    {"s", plain(0x1F)},         {"d", plain(0x20)},          {"f", plain(0x21)},
    {"g", plain(0x22)},         {"h", plain(0x23)},          {"j", plain(0x24)},
    {"k", plain(0x25)},         {"l", plain(0x26)},          {";", plain(0x27)},
    {"'", plain(0x28)},         {"`", plain(0x29)},          {"Shift", plain(0x2A)},
    {"\\", plain(0x2B)},        {"z", plain(0x2C)},          {"x", plain(0x2D)},
    {"c", plain(0x2E)},         {"v", plain(0x2F)},          {"b", plain(0x30)},
    {"n", plain(0x31)},         {"m", plain(0x32)},          {",", plain(0x33)},
    {".", plain(0x34)},         {"/", plain(0x35)},          {"RShift", plain(0x36)},
    {"KP*", plain(0x37)},       {"Alt", plain(0x38)},        {"Space", plain(0x39)},
    {"CapsLock", plain(0x3A)},  {"F1", plain(0x3B)},         {"F2", plain(0x3C)},
    {"F3", plain(0x3D)},        {"F4", plain(0x3E)},         {"F5", plain(0x3F)},
    {"F6", plain(0x40)},        {"F7", plain(0x41)},         {"F8", plain(0x42)},
    {"F9", plain(0x43)},        {"F10", plain(0x44)},        {"NumLock", plain(0x45)},
    {"ScrollLock", plain(0x46)}, {"KP7", plain(0x47)},       {"KP8", plain(0x48)},
    {"KP9", plain(0x49)},       {"KP-", plain(0x4A)},        {"KP4", plain(0x4B)},
    {"KP5", plain(0x4C)},       {"KP6", plain(0x4D)},        {"KP+", plain(0x4E)},
    {"KP1", plain(0x4F)},       {"KP2", plain(0x50)},        {"KP3", plain(0x51)},
    {"KP0", plain(0x52)},       {"KP.", plain(0x53)},        {"F11", plain(0x57)},
    {"F12", plain(0x58)},       {"KPEnter", grey(0x1C)},     {"RCtrl", grey(0x1D)},
    {"KP/", grey(0x35)},        {"PrtSc", grey(0x37)},       {"RAlt", grey(0x38)},
    {"Home", grey(0x47)},       {"Up", grey(0x48)},          {"PgUp", grey(0x49)},
    {"Left", grey(0x4B)},       {"Right", grey(0x4D)},       {"End", grey(0x4F)},
    {"Down", grey(0x50)},       {"PgDn", grey(0x51)},        {"Ins", grey(0x52)},
    {"Del", grey(0x53)},        {"Pause", {0x45, false, true}},
}};

// Characters typed with Shift on the main keys, and the key they share.
struct ShiftedChar {
    char c;
    char base;
};
// Each base must be the name of a key in kKeys, since key_for_char dereferences the lookup without
// a test.
constexpr std::array<ShiftedChar, 21> kShifted{{
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'},
    {'*', '8'}, {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'},
    {'|', '\\'}, {':', ';'}, {'"', '\''}, {'~', '`'}, {'<', ','}, {'>', '.'}, {'?', '/'},
}};

// Compares without regard to case, so "pgup" finds PgUp. The casts are needed because tolower is
// undefined for negative values, which a plain char may hold.
bool same_name(std::string_view a, std::string_view b) {
    // Whole names only: "F1" must not match "F10".
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Case is lost here: "A" gives the same key as "a", with no hint of Shift. A digit gives the key
// of the main row, as the keypad's names start with KP.
std::optional<KeyCode> key_by_name(std::string_view name) {
    for (const KeyName& key : kKeys)
        if (same_name(key.name, name)) return key.code;
    return std::nullopt;
}

// All the fields of the code count: scan 45 is NumLock, but with `pause` set it is Pause. The
// result is empty when no entry matches.
std::string_view name_of(KeyCode code) {
    for (const KeyName& key : kKeys)
        if (key.code == code) return key.name;
    return {};
}

std::optional<TypedKey> key_for_char(char c) {
    // These characters cannot be found by name: the table calls the keys Enter, Tab, Backspace,
    // Esc and Space. Line feed and carriage return both mean Enter.
    switch (c) {
        case '\n':
        case '\r': return TypedKey{plain(0x1C), false};
        case '\t': return TypedKey{plain(0x0F), false};
        case '\b': return TypedKey{plain(0x0E), false};
        case 0x1B: return TypedKey{plain(0x01), false};
        case ' ': return TypedKey{plain(0x39), false};
    }
    // 'A' becomes 'a', scan 1E, with Shift. The dereference relies on the letters a to z each
    // having an entry in kKeys.
    if (std::isupper(static_cast<unsigned char>(c))) {
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return TypedKey{*key_by_name(std::string_view(&lower, 1)), true};
    }
    // '!' leads to base '1', so the result is scan 02 with Shift.
    for (const ShiftedChar& shifted : kShifted)
        if (shifted.c == c) return TypedKey{*key_by_name(std::string_view(&shifted.base, 1)), true};
    // Leaves the characters 21 to 7E; the cast keeps bytes from 80 up from passing as negative
    // numbers. '7' gives scan 08 without Shift.
    if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F) {
        if (auto key = key_by_name(std::string_view(&c, 1))) return TypedKey{*key, false};
    }
    return std::nullopt;
}

}  // namespace pc
