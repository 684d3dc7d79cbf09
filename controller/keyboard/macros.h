#pragma once
// Macros: keys bound to short sequences of keystrokes and commands, made by
// recording what is typed (the YARO key with '2', the key to define, the
// keys, the YARO key with '2' again) or in the macros menu, and played back
// one key at a time into an empty BIOS buffer, so that the application, the
// commands and the menus each take a key before the next one comes.
//
// The 50 records live in the settings block (the configuration file saves
// them); the index from a key to its record is derived from them. The
// keyboard hooks hand over to the functions of hook_links.h, which this
// subsystem defines.

#include <array>
#include <cstdint>

#include "controller/keyboard/hook_links.h"
#include "controller/keyboard/key_map.h"
#include "controller/settings/load_links.h"

namespace controller {

struct Resident;

// The modifier byte of a macro key: the key-map column it was pressed in.
inline constexpr uint8_t kModifierShift = 0x01;
inline constexpr uint8_t kModifierLeftShift = 0x02;
inline constexpr uint8_t kModifierCtrl = 0x04;
inline constexpr uint8_t kModifierAlt = 0x08;
inline constexpr uint8_t kModifierKeypad = 0x20;
inline constexpr uint8_t kModifierHomeRow = 0x40;
inline constexpr uint8_t kModifierYaro = 0x80;

// A record: the key (2 bytes), quiet on, up to 25 keys, quiet off, (0, 0).
inline constexpr int kMacroKeysMaximum = 25;
inline constexpr int kMacroFirstKey = 4;  // where the recorded keys start
inline constexpr int kMacroIndexSize = kKeyMapCells;

// The beep of a recording that has reached its 25 keys.
inline constexpr uint16_t kMacroFullHz = 254;
inline constexpr uint32_t kMacroFullTicks = 2;
// A new key refused by a full table: the keyboard's refused-key beep.
inline constexpr uint32_t kMacroRefusedTicks = 1;

struct MacroState {
    // Key-map cell (scan x 7 + column) to slot + 1; 0 for no macro.
    std::array<uint8_t, kMacroIndexSize> index{};

    // Playback: the byte offset in the table of the next pair, or -1.
    int playback = -1;
    uint8_t playing = 0;
    uint8_t feed_paused = 0;  // the menu key was fed: wait for the menu

    // Definition and recording.
    uint8_t waiting = 0;    // for the key to be defined, or a captured key
    uint8_t announce = 0;   // the prompt is still to be said
    uint8_t capture = 0;    // a dialog wants the next key as its identity
    uint8_t recording = 0;  // keys typed are appended to a record
    int record_at = -1;     // byte offset in the table where the next key goes
    uint8_t recorded = 0;   // keys recorded so far
};

// The key-map column of a modifier byte.
uint8_t macro_key_column(uint8_t modifier);
// The modifier byte that stands for a key-map column.
uint8_t macro_column_modifier(uint8_t column);

// The key's record (58 bytes in the table), or null. Keys beyond the
// table's scan codes have none.
uint8_t* macro_find(Resident& resident, uint8_t modifier, uint8_t scan);
// False when the key has no macro; otherwise it is removed and the last
// record moves into its slot, so the table stays without gaps.
bool macro_erase(Resident& resident, uint8_t modifier, uint8_t scan);
bool macro_table_full(const Resident& resident);
// Starts playing the record in `slot`.
void macro_start(Resident& resident, int slot);

// Key capture for a dialog: while it is on, the next key press arrives at
// the head of the BIOS buffer as (modifier byte, scan code) instead of
// being interpreted.
void capture_mode_on(Resident& resident);
void capture_mode_off(Resident& resident);

}  // namespace controller
