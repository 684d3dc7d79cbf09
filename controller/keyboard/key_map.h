#pragma once
// The key map: for every scan code 0x00..0x57 and every shift column, the key
// word the keyboard hook puts into the BIOS buffer instead of the key, or 0
// when the key goes to the application unchanged.
//
// A cell is stored as the hook inserts it: the high byte goes to AL (the
// character), the low byte to AH (the scan code). A character of
// kCommandMarker makes it a command token whose scan byte is the command
// number.

#include <array>
#include <cstdint>

#include "controller/commands/command_numbers.h"

namespace controller {

inline constexpr int kKeyMapRows = 0x58;  // scan codes 0x00..0x57
inline constexpr int kKeyMapColumns = 7;
inline constexpr int kKeyMapCells = kKeyMapRows * kKeyMapColumns;

// The shift columns. The keyboard hook picks one per key event from the shift
// state, the YARO key and the two layers.
inline constexpr uint8_t kColumnPlain = 0;    // no modifier
inline constexpr uint8_t kColumnYaro = 1;     // the YARO key held
inline constexpr uint8_t kColumnCtrl = 2;     // Ctrl, with or without Shift
inline constexpr uint8_t kColumnAlt = 3;      // Alt
inline constexpr uint8_t kColumnShift = 4;    // Shift
inline constexpr uint8_t kColumnHomeRow = 5;  // no modifier, home-row layer on
inline constexpr uint8_t kColumnKeypad = 6;   // no modifier, keypad layer on

using KeyCell = uint16_t;
using KeyMapRow = std::array<KeyCell, kKeyMapColumns>;
// Row-major, so cell (scan, column) is cell number scan * 7 + column of the
// 616; the macro index uses the same numbering.
using KeyMap = std::array<KeyMapRow, kKeyMapRows>;
static_assert(sizeof(KeyMap) == kKeyMapCells * sizeof(KeyCell));

inline constexpr KeyCell kCellUnmapped = 0;

// A key word for the application: character and scan code.
constexpr KeyCell key_cell(uint8_t character, uint8_t scan) {
    return static_cast<KeyCell>(character << 8 | scan);
}
constexpr KeyCell command_cell(uint8_t command) {
    return key_cell(kCommandMarker, command);
}

constexpr uint8_t cell_character(KeyCell cell) {
    return static_cast<uint8_t>(cell >> 8);
}
constexpr uint8_t cell_scan(KeyCell cell) {
    return static_cast<uint8_t>(cell);
}
constexpr bool cell_is_command(KeyCell cell) {
    return cell_character(cell) == kCommandMarker;
}

constexpr int keymap_cell_index(uint8_t scan, uint8_t column) {
    return scan * kKeyMapColumns + column;
}

// The map as the controller starts with it. The resident keeps its own copy,
// which macros and menus may change.
extern const KeyMap kDefaultKeyMap;

// The cell for a key in a shift column. A scan code above 0x57 or a column
// above 6 has no cell and reads as unmapped.
KeyCell keymap_cell(const KeyMap& map, uint8_t scan, uint8_t column);

}  // namespace controller
