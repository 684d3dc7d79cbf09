/*
 * Turns a PC key word into input for a host program's terminal. The character byte decides the
 * way: zero, or the grey marker with a scan code, sends the key to the lookup by scan code, while
 * other characters become a named key, a raw control byte or a Unicode character. The lookup tries
 * function keys, then editing keys, then Alt characters, then the one scan code that types NUL.
 * Named keys go to the terminal by name and modifiers, which leaves the choice of byte sequence to
 * it. The result is false when the lookup finds nothing, and then the terminal has not been
 * called.
 */
#include "apps/bridge/key_encoding.h"

#include <array>
#include <optional>
#include <string_view>

#include "pc/cp437.h"
#include "pc/scan_codes.h"

namespace apps::bridge {

namespace {

using Key = TerminalKeyName;

constexpr uint8_t kGreyMarker = 0xE0;  // the enhanced read's character byte for the grey keys
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kDelete = 0x7F;  // Ctrl+Backspace on the PC

struct NamedKey {
    uint8_t scan;
    Key key;
    int modifiers;
};

// Relies on the function keys following kFunction0 in order in the enumeration, so that 3 gives
// F3.
Key function_key(int n) {
    return static_cast<Key>(static_cast<int>(Key::kFunction0) + n);
}

// Extended keys by the scan code the BIOS gives them, one row a key and
// shift state.
constexpr std::array<NamedKey, 37> kEditingKeys{{
    {0x48, Key::kUp, 0},
    {0x50, Key::kDown, 0},
    {0x4B, Key::kLeft, 0},
    {0x4D, Key::kRight, 0},
    {0x47, Key::kHome, 0},
    {0x4F, Key::kEnd, 0},
    {0x49, Key::kPageUp, 0},
    {0x51, Key::kPageDown, 0},
    {0x52, Key::kInsert, 0},
    {0x53, Key::kDelete, 0},
    {0x8D, Key::kUp, modifier::kCtrl},
    {0x91, Key::kDown, modifier::kCtrl},
    {0x73, Key::kLeft, modifier::kCtrl},
    {0x74, Key::kRight, modifier::kCtrl},
    {0x77, Key::kHome, modifier::kCtrl},
    {0x75, Key::kEnd, modifier::kCtrl},
    {0x84, Key::kPageUp, modifier::kCtrl},
    {0x76, Key::kPageDown, modifier::kCtrl},
    {0x92, Key::kInsert, modifier::kCtrl},
    {0x93, Key::kDelete, modifier::kCtrl},
    {0x98, Key::kUp, modifier::kAlt},
    {0xA0, Key::kDown, modifier::kAlt},
    {0x9B, Key::kLeft, modifier::kAlt},
    {0x9D, Key::kRight, modifier::kAlt},
    {0x97, Key::kHome, modifier::kAlt},
    {0x9F, Key::kEnd, modifier::kAlt},
    {0x99, Key::kPageUp, modifier::kAlt},
    {0xA1, Key::kPageDown, modifier::kAlt},
    {0xA2, Key::kInsert, modifier::kAlt},
    {0xA3, Key::kDelete, modifier::kAlt},
    {0x0F, Key::kTab, modifier::kShift},
    {0x94, Key::kTab, modifier::kCtrl},
    {0xA5, Key::kTab, modifier::kAlt},
    {0x0E, Key::kBackspace, modifier::kAlt},
    {0x1C, Key::kEnter, modifier::kAlt},
    {0xA6, Key::kEnter, modifier::kAlt},  // main, keypad
    {0x01, Key::kEscape, modifier::kAlt},
}};

// F1 to F10 come in four blocks of scan codes, one a shift state; F11 and
// F12 were added later, two codes a shift state.
struct FunctionKeys {
    uint8_t first;
    int count;
    int number;  // of the first
    int modifiers;
};
// The block's `number` plus the distance from `first` is the function key: scan 0x56 is 2 past
// 0x54, so it is 1 + 2, F3 with Shift.
constexpr std::array<FunctionKeys, 8> kFunctionKeys{{
    {0x3B, 10, 1, 0},
    {0x54, 10, 1, modifier::kShift},
    {0x5E, 10, 1, modifier::kCtrl},
    {0x68, 10, 1, modifier::kAlt},
    {0x85, 2, 11, 0},
    {0x87, 2, 11, modifier::kShift},
    {0x89, 2, 11, modifier::kCtrl},
    {0x8B, 2, 11, modifier::kAlt},
}};

// The key the scan code of an Alt combination stands for, on a US layout.
std::optional<char> alt_character(uint8_t scan) {
    static constexpr std::string_view kRowQ = "qwertyuiop[]";    // 0x10..0x1B
    static constexpr std::string_view kRowA = "asdfghjkl;'`";    // 0x1E..0x29
    static constexpr std::string_view kRowZ = "\\zxcvbnm,./";    // 0x2B..0x35
    static constexpr std::string_view kDigits = "1234567890-=";  // 0x78..0x83
    // Each row's length sets its upper bound, so a string must keep one character for each scan
    // code in its range. 0x1E gives 'a'; 0x1C and 0x1D lie between two rows and match neither.
    if (scan >= 0x10 && scan < 0x10 + kRowQ.size()) return kRowQ[scan - 0x10];
    if (scan >= 0x1E && scan < 0x1E + kRowA.size()) return kRowA[scan - 0x1E];
    if (scan >= 0x2B && scan < 0x2B + kRowZ.size()) return kRowZ[scan - 0x2B];
    if (scan >= 0x78 && scan < 0x78 + kDigits.size()) return kDigits[scan - 0x78];
    switch (scan) {
        case 0x37:
            return '*';  // Alt+keypad *
        case 0x4A:
            return '-';
        case 0x4E:
            return '+';
        case 0xA4:
            return '/';
        default:
            return std::nullopt;
    }
}

// A scan code stands in one of these lookups at most. A new entry that overlaps an earlier range
// would never be reached, since the first match returns.
bool type_extended(TerminalScreen& terminal, uint8_t scan) {
    for (const FunctionKeys& block : kFunctionKeys) {
        if (scan >= block.first && scan < block.first + block.count) {
            terminal.key(function_key(block.number + scan - block.first), block.modifiers);
            return true;
        }
    }
    for (const NamedKey& named : kEditingKeys) {
        if (named.scan != scan) continue;
        terminal.key(named.key, named.modifiers);
        return true;
    }
    if (std::optional<char> c = alt_character(scan)) {
        terminal.character(static_cast<unsigned char>(*c), modifier::kAlt);
        return true;
    }
    // The count of 1 matters here: a string made from the literal "\0" would be empty and type
    // nothing.
    if (scan == 0x03) {  // Ctrl+2: NUL
        terminal.raw(std::string(1, '\0'));
        return true;
    }
    return false;
}

}  // namespace

bool type_key(TerminalScreen& terminal, pc::KeyWord key) {
    uint8_t scan = pc::key_scan(key);
    uint8_t character = pc::key_character(key);
    // 0xE0 is also a character of the code page. With a scan code of zero it was typed as such and
    // goes on to the conversion at the end.
    if (character == 0 || (character == kGreyMarker && scan != 0))
        return type_extended(terminal, scan);
    switch (character) {
        case kEnter:
            terminal.key(Key::kEnter, 0);
            return true;
        case kTab:
            terminal.key(Key::kTab, 0);
            return true;
        case kEscape:
            terminal.key(Key::kEscape, 0);
            return true;
        case kBackspace:
            // Ctrl+H gives the same character as Backspace, and the scan code tells them apart.
            // Ctrl+H leaves the switch and is sent below as the raw byte 0x08.
            if (scan == pc::scan_code::kBackspace) {
                terminal.key(Key::kBackspace, 0);
                return true;
            }
            break;
        case kDelete:
            // Ctrl+Backspace sends 0x08, which differs from the named Backspace key. 0x7F with
            // another scan code goes on as a plain character.
            if (scan == pc::scan_code::kBackspace) {
                terminal.raw(std::string(1, static_cast<char>(kBackspace)));
                return true;
            }
            break;
    }
    if (character < 0x20) {
        // Ctrl and a letter: the control character itself.
        terminal.raw(std::string(1, static_cast<char>(character)));
        return true;
    }
    // Below 0x80 the code is the same in Unicode and needs no conversion.
    if (character < 0x80) {
        terminal.character(character, 0);
        return true;
    }
    // Alt and the keypad type the PC's code page: Alt+130 is é.
    terminal.character(pc::unicode_from_cp437(character), 0);
    return true;
}

}  // namespace apps::bridge
