#pragma once
// Macros: keys bound to short sequences of keystrokes and commands, made by
// recording what is typed (the YARO key with '2', the key to define, the
// keys, the YARO key with '2' again) or in the macros menu, and played back
// one key at a time into an empty BIOS buffer, so that the application, the
// commands and the menus each take a key before the next one comes.
//
// The 50 records live in the settings block (the configuration file saves
// them); the index from a key to its record is derived from them. Every
// function of macros.cpp is declared here: what the keyboard hooks and the
// menus hand over, what loading a configuration asks, and the table's own.

#include <array>
#include <cstdint>

#include "controller/keyboard/key_map.h"

namespace controller {

struct KeyboardPart;
struct HardwareKey;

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
uint8_t* macro_find(KeyboardPart& resident, uint8_t modifier, uint8_t scan);
// False when the key has no macro; otherwise it is removed and the last
// record moves into its slot, so the table stays without gaps.
bool macro_erase(KeyboardPart& resident, uint8_t modifier, uint8_t scan);
bool macro_table_full(const KeyboardPart& resident);
// Starts playing the record in `slot`.
void macro_start(KeyboardPart& resident, int slot);

// Key capture for a dialog: while it is on, the next key press arrives at
// the head of the BIOS buffer as (modifier byte, scan code) instead of
// being interpreted.
void capture_mode_on(KeyboardPart& resident);
void capture_mode_off(KeyboardPart& resident);

// Macros from the keyboard hooks. A definition waiting for its key, or a
// dialog capturing one, takes every key event; the definition key (the YARO
// key with '2') starts or ends a definition; the recorder is offered every
// key given to the BIOS or put into its buffer; a key-map cell may carry a
// macro to play.
bool macro_definition_active(KeyboardPart& resident);
void macro_definition_event(KeyboardPart& resident, HardwareKey& key);
void macro_definition_key(KeyboardPart& resident);
void macro_record_key(KeyboardPart& resident);
bool macro_recording(KeyboardPart& resident);
bool macro_defined_for(KeyboardPart& resident, int cell);
void macro_start_for(KeyboardPart& resident, int cell);
// The pending command and one key of a playing macro, into an empty buffer.
void macro_pump(KeyboardPart& resident);
// Inside menus: one key of a playing macro into an empty buffer, whether or
// not feeding is paused for the menu to open; whether a macro is playing;
// playback stopped (the menu key pressed inside a menu); and the pause for
// the menu to open lifted, once it has opened.
void macro_menu_feed(KeyboardPart& resident);
bool macro_playing(KeyboardPart& resident);
void macro_playback_stop(KeyboardPart& resident);
void macro_feed_resume(KeyboardPart& resident);
// Quiet on and quiet off, the first and last keys of every macro, frame its
// playback: a dialog that reads keys as they come takes neither as input
// (not into a macro, not as a key's identity), or the quiet section would
// never end and every key typed after it would be refused. Runs `word` and
// returns true when it is one of them.
bool macro_frame_key_run(KeyboardPart& resident, uint16_t word);

// Loading a configuration, which replaces the records the key index is
// derived from: the index is emptied before the records are read, and each
// loaded record is registered again.
// Before the records are replaced: a macro playing ends, and its quiet
// section with it (its quiet off would never come from the new table, and
// every key typed would be refused); a recording ends unsaved.
void macro_activity_end(KeyboardPart& resident);
// The macro key index emptied, before the records are read.
void macro_index_clear(KeyboardPart& resident);
// Registers the 58-byte record under its key: a key not in the index takes
// the next free slot and counts as one more macro; a known key reuses its
// slot. The record is copied into the slot (it may be that slot already).
// The caller makes sure the table is not full.
void macro_store(KeyboardPart& resident, const uint8_t* record);

}  // namespace controller
