#include "controller/keyboard/macros.h"

#include <cstring>

#include "controller/keyboard/keyboard_part.h"
#include "controller/commands/command_numbers.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "controller/keyboard/mode_commands.h"
#include "controller/machine/machine_routines.h"
#include "controller/review/reading.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/speak_text.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

namespace scan_code = pc::scan_code;

constexpr uint8_t kLastDefinableScan = scan_code::kF12;  // above it: a key's release
constexpr uint8_t kBreakBit = 0x80;

// Keys a recording leaves out: the YARO key pressed alone, pass-through.
constexpr uint8_t kYaroAloneCommand = 0x1C;
constexpr uint8_t kPassThroughCommand = 0x15;

uint8_t* table(KeyboardPart& resident) {
    return resident.settings.macro_table.data();
}
uint8_t& count(KeyboardPart& resident) {
    return resident.settings.general.macro_count;
}
uint8_t* slot_record(KeyboardPart& resident, int slot) {
    return table(resident) + static_cast<size_t>(slot) * kMacroRecordSize;
}

// The index cell of a key, or -1 for a scan code beyond the key map.
int index_cell(uint8_t modifier, uint8_t scan) {
    if (scan >= kKeyMapRows) return -1;
    return keymap_cell_index(scan, macro_key_column(modifier));
}

void put_pair(uint8_t* at, uint8_t character, uint8_t scan) {
    at[0] = character;
    at[1] = scan;
}

// The last two pairs of every record: quiet off and the end.
void close_record(KeyboardPart& resident) {
    MacroState& macros = resident.macros;
    uint8_t* at = table(resident) + macros.record_at;
    put_pair(at, kCommandMarker, command::kQuietOff);
    put_pair(at + 2, 0, 0);
    macros.record_at = -1;
    macros.recording = 0;
    macros.recorded = 0;
}

// The definition's announcements go in behind the keys still waiting (the
// YARO key's own command among them, when the keys of the chord came faster
// than the program read them): spoken in front of a waiting key, an
// interruptable announcement would be dropped at once.
void announce(KeyboardPart& resident, uint8_t command) {
    insert_command(resident, kInsertAtTail, command);
}

void end_recording(KeyboardPart& resident) {
    close_record(resident);
    announce(resident, command::kMacroEnd);
}

// One key word into the record being made.
void record_word(KeyboardPart& resident, uint16_t word) {
    MacroState& macros = resident.macros;
    if (!macros.recording) return;
    const uint8_t character = static_cast<uint8_t>(word);
    const uint8_t scan = static_cast<uint8_t>(word >> 8);
    if (character == kCommandMarker && (scan == kYaroAloneCommand || scan == kPassThroughCommand))
        return;
    put_pair(table(resident) + macros.record_at, character, scan);
    macros.record_at += 2;
    if (++macros.recorded < kMacroKeysMaximum) return;
    close_record(resident);
    speaker_beep(resident, kMacroFullHz, kMacroFullTicks);
}

// The column a key pressed now falls in, as the hardware hook would look it
// up to play it; false for the combinations no macro can be played from
// (Ctrl with Alt, Alt with Shift).
bool definition_column(const KeyboardState& keyboard, uint8_t scan, uint8_t& column) {
    const KeyColumn chosen = keymap_column(scan, keyboard.shift_state, keyboard.yaro_key_held,
                                           keyboard.home_row_layer, 0);
    if (chosen.choice != ColumnChoice::kCell) return false;
    column = chosen.column;
    return true;
}

// The key to be defined, or the key a dialog captures.
void defined_key(HardwareKey& key) {
    KeyboardPart& resident = key.resident;
    MacroState& macros = resident.macros;
    uint8_t column = 0;
    if (!definition_column(resident.keyboard, key.byte, column)) {
        key.pass();
        return;
    }
    const uint8_t modifier = macro_column_modifier(column);
    const uint8_t scan = key.byte;

    if (macros.capture) {
        // A dialog tells Ctrl+Shift from Ctrl alone (Ctrl+Shift+Up goes
        // back, Ctrl+Shift+Esc leaves the menus): both bits are kept.
        uint8_t captured = modifier;
        const uint8_t shift_state = resident.keyboard.shift_state;
        if (!resident.keyboard.yaro_key_held && (shift_state & kStateCtrl) &&
            (shift_state & kStateShift))
            captured = kModifierCtrl | kModifierShift;
        insert_key(resident, kInsertAtHead, captured, scan);
        record_word(resident, static_cast<uint16_t>(scan << 8 | captured));
        macros.waiting = 0;
        macros.announce = 0;
        key.swallow();
        return;
    }

    // The index, like the key map, has rows up to 0x57 only: F12 cannot be
    // a macro key. It goes to the BIOS, and the definition waits on.
    if (scan >= kKeyMapRows) {
        key.pass();
        return;
    }
    const int cell = keymap_cell_index(scan, column);
    uint8_t& entry = macros.index[static_cast<size_t>(cell)];
    macros.waiting = 0;
    key.swallow();
    if (entry == 0) {
        // A full table takes no new key: the definition ends with the
        // refused beep and nothing recorded.
        if (macro_table_full(resident)) {
            speaker_beep(resident, kMacroFullHz, kMacroRefusedTicks);
            return;
        }
        const int slot = count(resident)++;
        uint8_t* record = slot_record(resident, slot);
        std::memset(record, 0, kMacroRecordSize);
        put_pair(record, modifier, scan);
        put_pair(record + 2, kCommandMarker, command::kQuietOn);
        entry = static_cast<uint8_t>(slot + 1);
    }
    macros.record_at = (entry - 1) * static_cast<int>(kMacroRecordSize) + kMacroFirstKey;
    macros.recorded = 0;
    macros.recording = 1;
    announce(resident, command::kMacroKeysPrompt);
}

// One key of a playing macro into the empty buffer.
void feed(KeyboardPart& resident, bool honour_pause) {
    MacroState& macros = resident.macros;
    macros.playing = 1;
    if (honour_pause && macros.feed_paused) return;
    const uint8_t* at = table(resident) + macros.playback;
    const uint8_t character = at[0];
    const uint8_t scan = at[1];
    macros.playback += 2;
    key_insert(resident, kInsertAtTail, character, scan);
    if (character == kCommandMarker && scan == command::kMenu && !resident.menu_session.open)
        macros.feed_paused = 1;
    // The record ends at (0, 0), or at the end of its slot in a damaged one.
    const int in_record = macros.playback % static_cast<int>(kMacroRecordSize);
    const uint8_t* next = table(resident) + macros.playback;
    if (in_record == 0 || (next[0] == 0 && next[1] == 0)) {
        macros.playing = 0;
        macros.playback = -1;
        // A record without its quiet off (copied or saved while it was still
        // being recorded, or from a damaged file) still ends its quiet
        // section after its last key: quiet mode never outlives the macro.
        if (character != kCommandMarker || scan != command::kQuietOff)
            key_insert(resident, kInsertAtTail, kCommandMarker, command::kQuietOff);
    }
}

}  // namespace

uint8_t macro_key_column(uint8_t modifier) {
    uint8_t column = kColumnPlain;
    switch (modifier & 0x0F) {
        case kModifierShift:
        case kModifierLeftShift:
            column = kColumnShift;
            break;
        case kModifierCtrl:
            column = kColumnCtrl;
            break;
        case kModifierAlt:
            column = kColumnAlt;
            break;
        default:
            break;
    }
    if (column != kColumnPlain) return column;
    if (modifier & kModifierKeypad) return kColumnKeypad;
    if (modifier & kModifierHomeRow) return kColumnHomeRow;
    if (modifier & kModifierYaro) return kColumnYaro;
    return kColumnPlain;
}

uint8_t macro_column_modifier(uint8_t column) {
    switch (column) {
        case kColumnYaro:
            return kModifierYaro;
        case kColumnCtrl:
            return kModifierCtrl;
        case kColumnAlt:
            return kModifierAlt;
        case kColumnShift:
            return kModifierShift;
        case kColumnHomeRow:
            return kModifierHomeRow;
        case kColumnKeypad:
            return kModifierKeypad;
        default:
            return 0;
    }
}

uint8_t* macro_find(KeyboardPart& resident, uint8_t modifier, uint8_t scan) {
    const int cell = index_cell(modifier, scan);
    if (cell < 0) return nullptr;
    const uint8_t entry = resident.macros.index[static_cast<size_t>(cell)];
    return entry == 0 ? nullptr : slot_record(resident, entry - 1);
}

bool macro_table_full(const KeyboardPart& resident) {
    return resident.settings.general.macro_count >= kMacroRecords;
}

void macro_activity_end(KeyboardPart& resident) {
    MacroState& macros = resident.macros;
    if (macros.playback >= 0 || macros.playing) {
        macro_playback_stop(resident);
        quiet_off(resident);
    }
    macros.recording = 0;
    macros.record_at = -1;
    macros.recorded = 0;
}

void macro_index_clear(KeyboardPart& resident) {
    resident.macros.index.fill(0);
}

void macro_store(KeyboardPart& resident, const uint8_t* record) {
    const int cell = index_cell(record[0], record[1]);
    // A key beyond the key map can never be played: such a record (from a
    // damaged file) is not taken.
    if (cell < 0) return;
    uint8_t& entry = resident.macros.index[static_cast<size_t>(cell)];
    if (entry == 0) {
        if (macro_table_full(resident)) return;
        entry = static_cast<uint8_t>(++count(resident));
    }
    std::memmove(slot_record(resident, entry - 1), record, kMacroRecordSize);
}

bool macro_erase(KeyboardPart& resident, uint8_t modifier, uint8_t scan) {
    const int cell = index_cell(modifier, scan);
    if (cell < 0) return false;
    MacroState& macros = resident.macros;
    uint8_t& entry = macros.index[static_cast<size_t>(cell)];
    if (entry == 0) return false;
    const int slot = entry - 1;
    entry = 0;
    const int last = --count(resident);
    // A macro erased from the menus may be the one playing or being
    // recorded (that dialog's keys), or the last one, which moves: a
    // playback or recording in the erased record ends (the quiet section
    // with it), one in the moved record goes on in its new slot.
    const int size = static_cast<int>(kMacroRecordSize);
    auto in_slot = [](int at, int in) { return at >= in * size && at < (in + 1) * size; };
    if (macros.playback >= 0 && in_slot(macros.playback, slot)) {
        macro_playback_stop(resident);
        quiet_off(resident);
    } else if (macros.playback >= 0 && in_slot(macros.playback, last)) {
        macros.playback += (slot - last) * size;
    }
    if (macros.recording && in_slot(macros.record_at, slot)) {
        macros.recording = 0;
        macros.record_at = -1;
        macros.recorded = 0;
    } else if (macros.recording && in_slot(macros.record_at, last)) {
        macros.record_at += (slot - last) * size;
    }
    if (slot != last) {
        uint8_t* moved = slot_record(resident, last);
        std::memcpy(slot_record(resident, slot), moved, kMacroRecordSize);
        const int moved_cell = index_cell(moved[0], moved[1]);
        if (moved_cell >= 0)
            macros.index[static_cast<size_t>(moved_cell)] = static_cast<uint8_t>(slot + 1);
    }
    std::memset(slot_record(resident, last), 0, kMacroRecordSize);
    return true;
}

void macro_start(KeyboardPart& resident, int slot) {
    resident.macros.playback = slot * static_cast<int>(kMacroRecordSize) + 2;
    resident.command_pass.last_make_code = scan_code::kDown;
}

void capture_mode_on(KeyboardPart& resident) {
    MacroState& macros = resident.macros;
    macros.capture = 1;
    macros.announce = 1;
    macros.waiting = 1;
}

void capture_mode_off(KeyboardPart& resident) {
    MacroState& macros = resident.macros;
    macros.capture = 0;
    macros.announce = 0;
    macros.waiting = 0;
}

// ---- the hand-over points of the keyboard hooks

bool macro_definition_active(KeyboardPart& resident) {
    return resident.macros.waiting || resident.macros.capture;
}

void macro_definition_event(KeyboardPart& resident, HardwareKey& key) {
    MacroState& macros = resident.macros;
    KeyboardState& keyboard = resident.keyboard;
    const uint8_t byte = key.byte;

    if (macros.announce && !macros.capture) {
        announce(resident, command::kMacroKeyPrompt);
        macros.announce = 0;
    }
    if (byte == (keyboard.yaro_key_scan | kBreakBit)) keyboard.yaro_key_held = 0;
    if (byte > kLastDefinableScan) {
        key.pass();
        return;
    }
    if (byte == keyboard.yaro_key_scan || (keyboard.home_row_layer && byte == scan_code::kSpace)) {
        keyboard.yaro_key_held = 1;
        key.swallow();
        return;
    }
    if (byte == keyboard.macro_key_scan && keyboard.yaro_key_held && macros.recording) {
        end_recording(resident);
        key.swallow();
        return;
    }
    if (lock_key_step(resident, key)) return;
    if (byte == scan_code::kCtrl || byte == scan_code::kLeftShift ||
        byte == scan_code::kRightShift || byte == scan_code::kAlt) {
        speak_key(resident, false, byte, kChannelKeyboard);
        key.pass();
        return;
    }
    defined_key(key);
}

void macro_definition_key(KeyboardPart& resident) {
    MacroState& macros = resident.macros;
    if (macros.recording) {
        end_recording(resident);
        return;
    }
    macros.record_at = -1;
    macros.recorded = 0;
    macros.announce = 1;
    macros.waiting = 1;
}

void macro_record_key(KeyboardPart& resident) {
    if (!resident.macros.recording) return;
    // The key just stored is the last word in the buffer.
    if (!key_waiting(resident)) return;
    record_word(resident, key_last(resident));
}

bool macro_recording(KeyboardPart& resident) {
    return resident.macros.recording != 0;
}

bool macro_defined_for(KeyboardPart& resident, int cell) {
    if (cell < 0 || cell >= kMacroIndexSize) return false;
    return resident.macros.index[static_cast<size_t>(cell)] != 0;
}

void macro_start_for(KeyboardPart& resident, int cell) {
    macro_start(resident, resident.macros.index[static_cast<size_t>(cell)] - 1);
}

void macro_pump(KeyboardPart& resident) {
    if (!resident.screen_echo.text_pending(resident) &&
        (resident.mode_state.emulation == 0 || resident.screen_echo.quiet(resident)))
        pending_command_pump(resident);
    const MacroState& macros = resident.macros;
    if (macros.playback < 0 || key_waiting(resident) || resident.route.route_active) return;
    feed(resident, true);
}

void macro_menu_feed(KeyboardPart& resident) {
    if (resident.macros.playback < 0 || key_waiting(resident)) return;
    feed(resident, false);
}

bool macro_playing(KeyboardPart& resident) {
    return resident.macros.playing != 0;
}

bool macro_frame_key_run(KeyboardPart& resident, uint16_t word) {
    const uint8_t number = static_cast<uint8_t>(word >> 8);
    if (static_cast<uint8_t>(word) != kCommandMarker ||
        (number != command::kQuietOn && number != command::kQuietOff))
        return false;
    if (number == command::kQuietOn)
        quiet_on(resident);
    else
        quiet_off(resident);
    return true;
}

void macro_playback_stop(KeyboardPart& resident) {
    MacroState& macros = resident.macros;
    macros.playback = -1;
    macros.playing = 0;
    macros.feed_paused = 0;
}

void macro_feed_resume(KeyboardPart& resident) {
    resident.macros.feed_paused = 0;
}

}  // namespace controller
