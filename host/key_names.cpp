/*
 * Translates between key names, keyboard codes and typed characters using two constant tables that
 * are searched from the front. key_by_name and name_of read the key table in opposite directions,
 * and longest_key_name measures the same table. key_for_char handles a few control characters and
 * the space directly; it turns other printable characters into a one-character key name and looks
 * that up with key_by_name, so the two tables must agree.
 */
#include "host/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "pc/scan_codes.h"

namespace host {

namespace {

using pc::KeyCode;
namespace scan_code = pc::scan_code;

constexpr KeyCode plain(uint8_t scan) { return {scan, false, false}; }
// The flag separates keys that share a scan code: kEnter is "Enter" when plain and "KPEnter" when
// grey, and kHome is "KP7" when plain and "Home" when grey.
constexpr KeyCode grey(uint8_t scan) { return {scan, true, false}; }

// The count must match the entries. With fewer entries than 101 the rest would have empty names,
// and key_by_name would then find a key for an empty string. "Pause" shares its scan code with
// "NumLock" and differs only in the last flag, so it is written out without either helper.
constexpr std::array<KeyName, 101> kKeys{{
    {"Esc", plain(scan_code::kEsc)},
    {"1", plain(scan_code::k1)},
    {"2", plain(scan_code::k2)},
    {"3", plain(scan_code::k3)},
    {"4", plain(scan_code::k4)},
    {"5", plain(scan_code::k5)},
    {"6", plain(scan_code::k6)},
    {"7", plain(scan_code::k7)},
    {"8", plain(scan_code::k8)},
    {"9", plain(scan_code::k9)},
    {"0", plain(scan_code::k0)},
    {"-", plain(scan_code::kMinus)},
    {"=", plain(scan_code::kEquals)},
    {"Backspace", plain(scan_code::kBackspace)},
    {"Tab", plain(scan_code::kTab)},
    {"q", plain(scan_code::kQ)},
    {"w", plain(scan_code::kW)},
    {"e", plain(scan_code::kE)},
    {"r", plain(scan_code::kR)},
    {"t", plain(scan_code::kT)},
    {"y", plain(scan_code::kY)},
    {"u", plain(scan_code::kU)},
    {"i", plain(scan_code::kI)},
    {"o", plain(scan_code::kO)},
    {"p", plain(scan_code::kP)},
    {"[", plain(scan_code::kLeftBracket)},
    {"]", plain(scan_code::kRightBracket)},
    {"Enter", plain(scan_code::kEnter)},
    {"Ctrl", plain(scan_code::kCtrl)},
    {"a", plain(scan_code::kA)},
    {"s", plain(scan_code::kS)},
    {"d", plain(scan_code::kD)},
    {"f", plain(scan_code::kF)},
    {"g", plain(scan_code::kG)},
    {"h", plain(scan_code::kH)},
    {"j", plain(scan_code::kJ)},
    {"k", plain(scan_code::kK)},
    {"l", plain(scan_code::kL)},
    {";", plain(scan_code::kSemicolon)},
    {"'", plain(scan_code::kApostrophe)},
    {"`", plain(scan_code::kBackquote)},
    {"Shift", plain(scan_code::kLeftShift)},
    {"\\", plain(scan_code::kBackslash)},
    {"z", plain(scan_code::kZ)},
    {"x", plain(scan_code::kX)},
    {"c", plain(scan_code::kC)},
    {"v", plain(scan_code::kV)},
    {"b", plain(scan_code::kB)},
    {"n", plain(scan_code::kN)},
    {"m", plain(scan_code::kM)},
    {",", plain(scan_code::kComma)},
    {".", plain(scan_code::kPeriod)},
    {"/", plain(scan_code::kSlash)},
    {"RShift", plain(scan_code::kRightShift)},
    {"KP*", plain(scan_code::kPrintScreen)},
    {"Alt", plain(scan_code::kAlt)},
    {"Space", plain(scan_code::kSpace)},
    {"CapsLock", plain(scan_code::kCapsLock)},
    {"F1", plain(scan_code::kF1)},
    {"F2", plain(scan_code::kF2)},
    {"F3", plain(scan_code::kF3)},
    {"F4", plain(scan_code::kF4)},
    {"F5", plain(scan_code::kF5)},
    {"F6", plain(scan_code::kF6)},
    {"F7", plain(scan_code::kF7)},
    {"F8", plain(scan_code::kF8)},
    {"F9", plain(scan_code::kF9)},
    {"F10", plain(scan_code::kF10)},
    {"NumLock", plain(scan_code::kNumLock)},
    {"ScrollLock", plain(scan_code::kScrollLock)},
    {"KP7", plain(scan_code::kHome)},
    {"KP8", plain(scan_code::kUp)},
    {"KP9", plain(scan_code::kPageUp)},
    {"KP-", plain(scan_code::kKeypadMinus)},
    {"KP4", plain(scan_code::kLeft)},
    {"KP5", plain(scan_code::kKeypad5)},
    {"KP6", plain(scan_code::kRight)},
    {"KP+", plain(scan_code::kKeypadPlus)},
    {"KP1", plain(scan_code::kEnd)},
    {"KP2", plain(scan_code::kDown)},
    {"KP3", plain(scan_code::kPageDown)},
    {"KP0", plain(scan_code::kInsert)},
    {"KP.", plain(scan_code::kDelete)},
    {"F11", plain(scan_code::kF11)},
    {"F12", plain(scan_code::kF12)},
    {"KPEnter", grey(scan_code::kEnter)},
    {"RCtrl", grey(scan_code::kCtrl)},
    {"KP/", grey(scan_code::kSlash)},
    {"PrtSc", grey(scan_code::kPrintScreen)},
    {"RAlt", grey(scan_code::kAlt)},
    {"Home", grey(scan_code::kHome)},
    {"Up", grey(scan_code::kUp)},
    {"PgUp", grey(scan_code::kPageUp)},
    {"Left", grey(scan_code::kLeft)},
    {"Right", grey(scan_code::kRight)},
    {"End", grey(scan_code::kEnd)},
    {"Down", grey(scan_code::kDown)},
    {"PgDn", grey(scan_code::kPageDown)},
    {"Ins", grey(scan_code::kInsert)},
    {"Del", grey(scan_code::kDelete)},
    {"Pause", {scan_code::kNumLock, false, true}},
}};

// Characters typed with Shift on the main keys, and the key they share.
struct ShiftedChar {
    char c;
    char base;
};
// Each base must be a name in kKeys, because key_for_char dereferences the result of key_by_name
// for it without a test. Capital letters are not listed, as key_for_char derives them from the
// lower case letter.
constexpr std::array<ShiftedChar, 21> kShifted{{
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'},
    {'*', '8'}, {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'},
    {'|', '\\'}, {':', ';'}, {'"', '\''}, {'~', '`'}, {'<', ','}, {'>', '.'}, {'?', '/'},
}};

// The sizes are compared first because the loop indexes both strings by the length of `a`. The
// casts matter because std::tolower is undefined for negative values other than EOF, which a plain
// char above 0x7F can be.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<KeyCode> key_by_name(std::string_view name) {
    for (const KeyName& key : kKeys)
        if (same_name(key.name, name)) return key.code;
    return std::nullopt;
}

size_t longest_key_name() {
    // Worked out at compile time, so it follows changes to the table by itself; with the present
    // names it is 10, for "ScrollLock".
    static constexpr size_t kLongest = [] {
        size_t longest = 0;
        for (const KeyName& key : kKeys) longest = std::max(longest, key.name.size());
        return longest;
    }();
    return kLongest;
}

// Returns the name of the first entry with an equal code, or an empty view when the table has
// none. The view refers to a string literal, so it stays valid.
std::string_view name_of(KeyCode code) {
    for (const KeyName& key : kKeys)
        if (key.code == code) return key.name;
    return {};
}

std::optional<TypedKey> key_for_char(char c) {
    switch (c) {
        case '\n':
        case '\r': return TypedKey{plain(scan_code::kEnter), false};
        case '\t': return TypedKey{plain(scan_code::kTab), false};
        case '\b': return TypedKey{plain(scan_code::kBackspace), false};
        case 0x1B: return TypedKey{plain(scan_code::kEsc), false};
        case ' ': return TypedKey{plain(scan_code::kSpace), false};
    }
    // Capitals must be caught before the plain lookup below: key_by_name ignores case, so 'A'
    // would find the "a" key there and come back without Shift. Here it gives the "a" key with
    // Shift.
    if (std::isupper(static_cast<unsigned char>(c))) {
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return TypedKey{*key_by_name(std::string_view(&lower, 1)), true};
    }
    // For example, '!' has the base '1', so the result is the "1" key with Shift.
    for (const ShiftedChar& shifted : kShifted)
        if (shifted.c == c) return TypedKey{*key_by_name(std::string_view(&shifted.base, 1)), true};
    // What is left to match are lower case letters, digits and unshifted punctuation, whose names
    // in kKeys are the characters themselves. Bytes from 0x7F up and the remaining control
    // characters fall through to no key.
    if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F) {
        if (auto key = key_by_name(std::string_view(&c, 1))) return TypedKey{*key, false};
    }
    return std::nullopt;
}

}  // namespace host
