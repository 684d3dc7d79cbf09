#include <span>
#include <string_view>

#include "controller/keyboard/keyboard_part.h"
#include "controller/keyboard/command_table.h"
#include "controller/keyboard/hook_steps.h"
#include "controller/keyboard/key_map.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "controller/keyboard/macros.h"
#include "controller/machine/beeps.h"
#include "controller/machine/key_buffer.h"
#include "controller/speech/synth_protocol.h"
#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/cpu.h"
#include "pc/keyboard_controller.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

namespace bios = pc::bios;

constexpr uint8_t kOn = 0xFF;

using pc::kBreakBit;

using pc::kExtendedPrefix;

using pc::kPausePrefix;

namespace scan_code = pc::scan_code;

// The hooks look at keys up to F12; the key map and the macro index have
// rows up to 0x57 only.
constexpr uint8_t kLastKeyScan = scan_code::kF12;

// A key a menu tells apart from the same key without Shift: Ctrl+Shift
// combinations go in with this character.
constexpr uint8_t kMenuCtrlShiftMarker = 0xFE;

// Alt+Esc in a menu.
constexpr uint8_t kMenuAltEscCharacter = 0x00;

constexpr bool is_make(uint8_t byte) {
    return (byte & kBreakBit) == 0;
}

constexpr uint8_t break_of(uint8_t scan) {
    return static_cast<uint8_t>(scan | kBreakBit);
}

uint8_t toggled(uint8_t flag) {
    return flag ? 0 : kOn;
}

uint8_t bios_shift_flags(KeyboardPart& resident) {
    return bios::read8(resident.machine.memory, bios::kShiftFlags);
}

void toggle_speech(KeyboardPart& resident) {
    resident.synth.speech_on = toggled(resident.synth.speech_on);
    mute_apply(resident);
}

// The mute ends with any key but Alt; in help mode quietly, without the
// "alt silence" of the mute command.
void end_mute_by_key(KeyboardPart& resident) {
    resident.synth.speech_on = kOn;
    if (!help_mode(resident)) mute_apply(resident);
}

void track_shift(KeyboardState& keyboard, uint8_t byte) {
    // After E0 a Shift code is the enhanced keyboard's own around a grey
    // key, not the user's Shift.
    if (keyboard.previous_byte != kExtendedPrefix) {
        if (byte == scan_code::kLeftShift || byte == scan_code::kRightShift)
            keyboard.shift_down = 1;
        else if (byte == break_of(scan_code::kLeftShift) ||
                 byte == break_of(scan_code::kRightShift))
            keyboard.shift_down = 0;
    }
    keyboard.previous_byte = byte;
}

bool is_yaro_key_press(KeyboardPart& resident, uint8_t byte) {
    const KeyboardState& keyboard = resident.keyboard;
    if (macro_definition_active(resident)) return false;
    constexpr uint8_t kNotWith = kStateShift | kStateLeftShift | kStateAlt | kStateKeypadLayer;
    if (byte == keyboard.yaro_key_scan && (keyboard.shift_state & kNotWith) == 0) return true;
    return keyboard.home_row_layer && byte == scan_code::kSpace &&
           (keyboard.shift_state & kStateShift) == 0;
}

// While a macro plays only Alt (the mute) and releases get through; keys
// typed over it are refused.
void quiet_mode_key(HardwareKey& key) {
    KeyboardPart& resident = key.resident;
    if (key.byte == scan_code::kAlt) {
        key.pass();
        toggle_speech(resident);
        return;
    }
    if (key.byte == break_of(resident.keyboard.yaro_key_scan)) resident.keyboard.yaro_key_held = 0;
    if (key.byte > kLastKeyScan) {
        key.pass();
        return;
    }
    speaker_beep(resident, kRefusedHz, kRefusedTicks);
    key.swallow();
}

// In help mode the lock keys are named without being switched.
void pass_unless_help_mode(HardwareKey& key) {
    if (help_mode(key.resident))
        key.swallow();
    else
        key.pass();
}

bool modifier_step(HardwareKey& key) {
    KeyboardPart& resident = key.resident;
    const uint8_t byte = key.byte;
    if (byte != scan_code::kCtrl && byte != scan_code::kLeftShift &&
        byte != scan_code::kRightShift && byte != scan_code::kAlt)
        return false;
    // The commands with these numbers name the keys.
    if (help_mode(resident)) insert_command(resident, kInsertAtHead, byte);
    key.pass();
    if (byte == scan_code::kAlt) {
        toggle_speech(resident);
        resident.screen_echo.restart_quiet_time(resident);
    }
    return true;
}

void pass_and_record(HardwareKey& key) {
    key.pass();
    macro_record_key(key.resident);
}

void insert_and_record(HardwareKey& key, uint8_t character, uint8_t scan) {
    insert_key(key.resident, kInsertAtTail, character, scan);
    macro_record_key(key.resident);
    key.swallow();
}

void normal_key(HardwareKey& key) {
    KeyboardPart& resident = key.resident;
    KeyboardState& keyboard = resident.keyboard;
    const uint8_t byte = key.byte;

    if (lock_key_step(resident, key) || modifier_step(key)) return;

    if (byte == keyboard.macro_key_scan && keyboard.yaro_key_held) {
        if (help_mode(resident))
            insert_command(resident, kInsertAtHead, command::kMacroEnd);
        else
            macro_definition_key(resident);
        key.swallow();
        return;
    }
    if (byte == break_of(keyboard.yaro_key_scan)) keyboard.yaro_key_held = 0;
    if (byte > kLastKeyScan) {
        key.pass();
        return;
    }

    if (keyboard.pass_through) {
        pass_and_record(key);
        keyboard.pass_through = 0;
        return;
    }

    const uint8_t menu_open = resident.menu_session.open;
    KeyColumn column = keymap_column(byte, keyboard.shift_state, keyboard.yaro_key_held,
                                     keyboard.home_row_layer, menu_open);
    switch (column.choice) {
        case ColumnChoice::kPass:
            key.pass();
            return;
        case ColumnChoice::kMenuCtrlShift:
            // Recorded too: a macro may edit a macro.
            insert_and_record(key, kMenuCtrlShiftMarker, byte);
            return;
        case ColumnChoice::kCommandToken:
            insert_and_record(key, kCommandMarker, byte);
            return;
        case ColumnChoice::kCell:
            break;
    }

    if (menu_open && byte == scan_code::kEsc && column.column == kColumnAlt) {
        insert_and_record(key, kMenuAltEscCharacter, scan_code::kEsc);
        return;
    }
    if (byte == kLastKeyScan) {
        pass_and_record(key);
        return;
    }

    const int cell_index = keymap_cell_index(byte, column.column);
    if (resident.settings.general.macros_enabled && !macro_recording(resident) &&
        macro_defined_for(resident, cell_index)) {
        // In help mode a macro key is only swallowed: it has no name to say.
        if (!help_mode(resident)) macro_start_for(resident, cell_index);
        key.swallow();
        return;
    }

    KeyCell cell = keymap_cell(resident.key_map, byte, column.column);
    if (cell != kCellUnmapped) {
        insert_and_record(key, cell_character(cell), cell_scan(cell));
        return;
    }
    if (help_mode(resident) && byte == scan_code::kPrintScreen) {
        insert_command(resident, kInsertAtHead, command::kPrintScreen);
        key.swallow();
        return;
    }
    pass_and_record(key);
}

}  // namespace

void HardwareKey::pass() {
    pc::FarPtr previous = shared::read_hook_block(resident.machine.memory, block).previous();
    // As PUSHF and a far call from inside this handler would: the BIOS's
    // IRET comes back here with interrupts still off. With the interrupted
    // program's flags the keyboard's next byte, latched by the BIOS's
    // acknowledge, would nest a level deeper for every byte of a burst, and
    // the fifth would be dropped. The program's own flags stay as they were.
    shared::InterruptRegisters call = regs;
    call.flags = static_cast<uint16_t>(call.flags & ~pc::flag::kInterrupt);
    resident.hooks.hook_chain(previous, call);
}

void HardwareKey::swallow() {
    action = kActionSwallow;
}

uint8_t recorded_shift_state(uint8_t bios_flags, uint8_t shift_down, uint8_t keypad_layer) {
    uint8_t state = 0;
    if ((bios_flags & bios::shift::kRightShift) || shift_down) state |= kStateShift;
    state |= bios_flags & (bios::shift::kCtrl | bios::shift::kAlt);
    state |= keypad_layer & kStateKeypadLayer;
    return state;
}

KeyColumn keymap_column(uint8_t scan, uint8_t shift_state, uint8_t yaro_key_held,
                        uint8_t home_row_layer, uint8_t menu_open) {
    if (yaro_key_held) return {ColumnChoice::kCell, kColumnYaro};
    uint8_t column = kColumnPlain;
    switch (shift_state & (kStateShift | kStateCtrl | kStateAlt)) {
        case 0:
            column = kColumnPlain;
            break;
        case kStateShift:
            column = kColumnShift;
            break;
        case kStateCtrl:
            column = kColumnCtrl;
            break;
        case kStateCtrl | kStateShift:
            if (menu_open) return {ColumnChoice::kMenuCtrlShift, kColumnCtrl};
            column = kColumnCtrl;
            break;
        case kStateAlt:
            column = kColumnAlt;
            break;
        case kStateAlt | kStateShift:
            // Removal and key repeat, whatever the map says.
            if (scan == scan_code::kF1 || scan == scan_code::kF2)
                return {ColumnChoice::kCommandToken, kColumnAlt};
            return {ColumnChoice::kPass, kColumnAlt};
        case kStateCtrl | kStateAlt:
            return {ColumnChoice::kPass, kColumnPlain};
        default:
            column = kColumnPlain;
            break;  // Ctrl+Alt+Shift
    }
    if (column != kColumnPlain) return {ColumnChoice::kCell, column};
    if (home_row_layer) return {ColumnChoice::kCell, kColumnHomeRow};
    if (shift_state & kStateKeypadLayer) return {ColumnChoice::kCell, kColumnKeypad};
    return {ColumnChoice::kCell, kColumnPlain};
}

bool lock_key_step(KeyboardPart& resident, HardwareKey& key) {
    const KeyboardState& keyboard = resident.keyboard;
    const bool ctrl = keyboard.shift_state & kStateCtrl;
    switch (key.byte) {
        case scan_code::kCapsLock:
            insert_command(resident, kInsertAtHead, command::kCapsLock);
            pass_unless_help_mode(key);
            return true;
        case scan_code::kNumLock:
            if (keyboard.shift_state & kStateShift) {
                insert_command(resident, kInsertAtHead, command::kKeypadLayer);
                key.swallow();
                return true;
            }
            // Ctrl+Num Lock and the Num Lock inside Pause's sequence are Pause.
            if (!ctrl && !keyboard.pause_flag)
                insert_command(resident, kInsertAtHead, command::kNumLock);
            pass_unless_help_mode(key);
            return true;
        case scan_code::kScrollLock:
            // Ctrl+Scroll Lock is Break.
            if (!ctrl) insert_command(resident, kInsertAtHead, command::kScrollLock);
            pass_unless_help_mode(key);
            return true;
        default:
            return false;
    }
}

void keyboard_hardware_hook(KeyboardPart& resident, shared::InterruptRegisters& regs,
                            pc::FarPtr block, uint16_t& action) {
    HardwareKey key{resident, regs, block, action, resident.machine.ports.in(pc::kKeyboardData)};
    KeyboardState& keyboard = resident.keyboard;
    const uint8_t byte = key.byte;

    track_shift(keyboard, byte);
    if (byte == kExtendedPrefix) {
        key.pass();
        return;
    }
    if (byte == kPausePrefix) {
        key.pass();
        keyboard.pause_flag = toggled(keyboard.pause_flag);
        return;
    }

    // The keyboard's own repeats of a held key, unless the user wants them.
    if (!resident.settings.general.key_repeat && byte == keyboard.last_code) {
        key.swallow();
        return;
    }
    keyboard.last_code = byte;

    if (is_make(byte) && byte <= kLastKeyScan) {
        resident.command_pass.last_make_code = byte;
        if (byte != scan_code::kAlt) end_mute_by_key(resident);
    }

    keyboard.shift_state = recorded_shift_state(bios_shift_flags(resident), keyboard.shift_down,
                                                keyboard.keypad_layer);

    if (keyboard.home_row_layer && byte == break_of(scan_code::kSpace)) keyboard.yaro_key_held = 0;

    if (byte == scan_code::kSpace && (keyboard.shift_state & kStateShift)) {
        keyboard.home_row_layer = toggled(keyboard.home_row_layer);
        insert_command(resident, kInsertAtHead, command::kHomeRow);
        key.swallow();
        return;
    }
    if (is_yaro_key_press(resident, byte)) {
        keyboard.yaro_key_held = kOn;
        insert_command(resident, kInsertAtHead, command::kYaroKey);
        key.swallow();
        return;
    }

    resident.modes.key_echo_suppressed = 0;

    if (resident.modes.no_interrupt_mode) {
        quiet_mode_key(key);
        return;
    }
    if (macro_definition_active(resident)) {
        macro_definition_event(resident, key);
        return;
    }
    normal_key(key);
}

}  // namespace controller
