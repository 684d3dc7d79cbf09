/*
 * Runs the commands that switch the keyboard modes, speak key names and say the macro prompts. A
 * mode switch usually changes a flag in the part's settings or mode state first and then speaks
 * the command's name and the new state, so that what is heard is what was stored. Two shared flags
 * shape this: in help mode several toggles only describe themselves, and in the quiet state
 * several still switch but say nothing. For the lock keys the state comes from the BIOS shift
 * flags instead, and the part's own copies are brought into line with them before anything is
 * spoken.
 */
#include "controller/keyboard/mode_commands.h"

#include <span>
#include <string_view>

#include "controller/keyboard/keyboard_part.h"
#include "controller/keyboard/command_table.h"
#include "controller/machine/machine_routines.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/speak_text.h"
#include "pc/bios_data.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

namespace bios = pc::bios;

constexpr uint8_t kOn = 0xFF;

constexpr std::string_view kKeyToDefine = "press the key to be defined";
constexpr std::string_view kKeysToRecord = "press the keys to reecord";
constexpr std::string_view kEndOfRecording = "end of macro reecording ";

// The names the announcing commands speak on their own.
constexpr uint8_t kControlName = 0x1D;
// One name serves both Shift keys: commands 0x2A and 0x36 share a handler that passes this number.
constexpr uint8_t kShiftName = 0x2A;
constexpr uint8_t kAltName = 0x38;

// Every nonzero value counts as on, so 0x01 and 0xFF both become 0, and 0 becomes 0xFF.
uint8_t toggled(uint8_t flag) {
    return flag ? 0 : kOn;
}

bool quiet(const KeyboardPart& resident) {
    return resident.modes.no_interrupt_mode != 0;
}

// The length argument is one less than the number of characters: the 27 characters of kKeyToDefine
// pass 26. The text must not be empty, since that would pass -1.
void speak(KeyboardPart& resident, std::string_view text, int channel, bool interruptable) {
    speak_raw(resident, text.data(), static_cast<int>(text.size()) - 1, channel, interruptable);
}

// Makes no check of label or quiet state; callers that may have to stay silent test for it first.
void speak_name(KeyboardPart& resident, uint8_t number) {
    speak_command_name(resident, number, kChannelKeyboard,
                       keyboard_interruptable(resident.settings));
}

// A toggle's name and new state, when its label is on and no macro plays.
void announce_state(KeyboardPart& resident, uint8_t number, uint16_t state) {
    if (!command_announces_name(number) || quiet(resident)) return;
    speak_name(resident, number);
    say_on_off(resident, state);
}

// The lock keys: the BIOS has already switched its own state.
void announce_lock_key(KeyboardPart& resident, uint8_t scan, uint8_t state_bit) {
    clear_spelling(resident.text);
    // Read afresh because the BIOS byte, not the part's copy, holds the state after the key press.
    uint8_t flags = bios::read8(resident.machine.memory, bios::kShiftFlags);
    KeyboardState& keyboard = resident.keyboard;
    // The layer is set before the shift state, which is computed from it. This also replaces
    // whatever toggle_keypad_layer left in the copy, whichever lock key was pressed.
    keyboard.keypad_layer = flags & kKeypadLayerOn;
    keyboard.shift_state = recorded_shift_state(flags, keyboard.shift_down, keyboard.keypad_layer);
    speak_key(resident, false, scan, kChannelKeyboard);
    // The masked bit itself is passed on, so zero stands for off and a nonzero value for on.
    say_on_off(resident, flags & state_bit);
}

}  // namespace

void toggle_help_mode(KeyboardPart& resident) {
    clear_spelling(resident.text);
    GeneralSettings& general = resident.settings.general;
    ModeState& modes = resident.mode_state;
    if (resident.modes.help_mode_flag) {
        resident.modes.help_mode_flag = 0;
        // Puts back the values saved on entry, so a change made to either setting during help mode
        // is lost here.
        general.interruptable_speech_pad.set(modes.saved_interruptable_speech_pad);
        general.interruptable_keyboard.set(modes.saved_interruptable_keyboard);
    } else {
        resident.modes.help_mode_flag = kOn;
        // Names spoken while exploring the keyboard must not cut each other off.
        modes.saved_interruptable_speech_pad = general.interruptable_speech_pad.get();
        // Both values must be saved before the two zeros below are written, or leaving help mode
        // would restore zeros.
        modes.saved_interruptable_keyboard = general.interruptable_keyboard.get();
        general.interruptable_speech_pad.set(0);
        general.interruptable_keyboard.set(0);
    }
    announce_state(resident, command::kHelpMode, resident.modes.help_mode_flag);
}

void toggle_keyboard_echo(KeyboardPart& resident) {
    if (help_mode_opening(resident, command::kKeyboardEchoToggle)) return;
    uint8_t& mode = resident.settings.general.keyboard_echo_mode;
    // The echo mode is more than on or off: switching off stores 0, and switching on takes the
    // remembered mode. With 2 remembered, 2 goes to 0 and then back to 2. The remembered value is
    // only read here, so it has to be kept up to date where a mode is chosen.
    mode = mode != 0 ? 0 : resident.mode_state.remembered_echo_mode;
    announce_state(resident, command::kKeyboardEchoToggle, mode);
}

void toggle_screen_echo(KeyboardPart& resident) {
    if (help_mode_opening(resident, command::kScreenEchoToggle)) return;
    uint8_t& screen_echo = resident.settings.general.screen_echo;
    screen_echo = toggled(screen_echo);
    announce_state(resident, command::kScreenEchoToggle, screen_echo);
    resident.keyboard.typed_count = 0;
    pc_cursor_refresh(resident);
}

void toggle_macros(KeyboardPart& resident) {
    uint8_t& enabled = resident.settings.general.macros_enabled;
    const bool help_mode = resident.modes.help_mode_flag != 0;
    // In help mode the setting stays as it is, and the name and current state are spoken even if
    // the label is off or quiet is on.
    if (!help_mode) enabled = toggled(enabled);
    if (help_mode || (command_announces_name(command::kMacrosToggle) && !quiet(resident))) {
        speak_name(resident, command::kMacrosToggle);
        say_on_off(resident, enabled);
    }
}

void toggle_key_repeat(KeyboardPart& resident) {
    clear_spelling(resident.text);
    uint8_t& repeat = resident.settings.general.key_repeat;
    repeat = toggled(repeat);
    // Said even while a macro plays: the user must know what the keys do.
    speak_name(resident, command::kKeyRepeat);
    say_on_off(resident, repeat);
}

void toggle_field_mode(KeyboardPart& resident) {
    clear_spelling(resident.text);
    uint8_t& field_mode = resident.settings.general.field_mode;
    // Help mode reports the current state and returns before the switch; outside it, quiet
    // suppresses only the speech, not the change.
    if (resident.modes.help_mode_flag) {
        speak_name(resident, command::kFieldToggle);
        say_on_off(resident, field_mode);
        return;
    }
    field_mode = toggled(field_mode);
    if (quiet(resident)) return;
    speak_name(resident, command::kFieldToggle);
    say_on_off(resident, field_mode);
}

void toggle_emulation(KeyboardPart& resident) {
    clear_spelling(resident.text);
    ModeState& modes = resident.mode_state;
    if (resident.modes.help_mode_flag) {
        speak_name(resident, command::kEmulation);
        say_on_off(resident, modes.emulation);
        return;
    }
    // The argument is the wanted new state: emulation 0 asks for on, a nonzero value for off. The
    // announcement reads the field again after the call.
    set_emulation(modes, modes.emulation == 0);
    if (quiet(resident)) return;
    speak_name(resident, command::kEmulation);
    say_on_off(resident, modes.emulation);
}

void pass_key_through(KeyboardPart& resident) {
    if (command_opening(resident, command::kPassKeyThrough)) return;
    clear_spelling(resident.text);
    resident.keyboard.pass_through = kOn;
}

// Reports the home row layer as it stands and does not switch it.
void announce_home_row(KeyboardPart& resident) {
    speak_name(resident, command::kHomeRow);
    say_on_off(resident, resident.keyboard.home_row_layer);
}

void toggle_keypad_layer(KeyboardPart& resident) {
    clear_spelling(resident.text);
    // Flips only the part's copy, not the BIOS flags, so the next lock key announced sets the
    // layer from the BIOS again.
    resident.keyboard.keypad_layer ^= kKeypadLayerOn;
}

void quiet_on(KeyboardPart& resident) {
    resident.modes.no_interrupt_mode = kOn;
    // An open menu session keeps its menus visible; otherwise menus stay hidden until quiet_off.
    if (!resident.menu_session.open) resident.mode_state.menus_visible = 0;
    resident.modes.key_echo_suppressed = kOn;
}

// Quiet is a flag, not a count: one call ends it however often quiet_on ran, and menus become
// visible again whatever their state was before.
void quiet_off(KeyboardPart& resident) {
    resident.modes.no_interrupt_mode = 0;
    resident.mode_state.menus_visible = kOn;
}

void announce_insert(KeyboardPart& resident) {
    // The announcement comes first; the key then goes in at the head of the buffer, ahead of keys
    // already waiting there.
    announce_lock_key(resident, pc::scan_code::kInsert, bios::shift::kInsert);
    // The application still gets its Insert.
    key_insert(resident, kInsertAtHead, 0, pc::scan_code::kInsert);
}

void announce_caps_lock(KeyboardPart& resident) {
    // The command number doubles as the scan code here: 0x3A is both. The same holds for Num Lock
    // (0x45) and Scroll Lock (0x46) below.
    announce_lock_key(resident, command::kCapsLock, bios::shift::kCapsLock);
}

void announce_num_lock(KeyboardPart& resident) {
    announce_lock_key(resident, command::kNumLock, bios::shift::kNumLock);
}

void announce_scroll_lock(KeyboardPart& resident) {
    announce_lock_key(resident, command::kScrollLock, bios::shift::kScrollLock);
}

// The modifiers' names are not named when pressed: heard in help mode only.
void announce_control(KeyboardPart& resident) {
    speak_key(resident, false, kControlName, kChannelKeyboard);
}
void announce_shift(KeyboardPart& resident) {
    speak_key(resident, false, kShiftName, kChannelKeyboard);
}
void announce_alt(KeyboardPart& resident) {
    speak_key(resident, false, kAltName, kChannelKeyboard);
}

void say_print_screen(KeyboardPart& resident) {
    speak_name(resident, command::kPrintScreen);
}

void say_not_used(KeyboardPart& resident) {
    speak_name(resident, command::kNotUsed);
}

// Keypad 0 alone is the YARO key: it does nothing but exist.
void yaro_key_alone(KeyboardPart& resident) {
    // The result is ignored because there is no action to skip; the two spelling name commands
    // below do the same.
    help_mode_opening(resident, command::kYaroKey);
}

void phonetic_spell_name(KeyboardPart& resident) {
    command_opening(resident, command::kPhoneticSpell);
}

void spell_word_name(KeyboardPart& resident) {
    command_opening(resident, command::kSpellWord);
}

void prompt_key_to_define(KeyboardPart& resident) {
    speak(resident, kKeyToDefine, kChannelSpeechPad, speech_pad_interruptable(resident.settings));
}

void prompt_keys_to_record(KeyboardPart& resident) {
    // Unlike the other two prompts, this one replaces the contents of the shared text range and
    // then speaks from it, so the range must be filled before speak_text is called.
    set_plain_text(resident.text.range,
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kKeysToRecord.data()),
                                            kKeysToRecord.size()));
    speak_text(resident, kChannelSpeechPad, keyboard_interruptable(resident.settings));
}

void announce_end_of_recording(KeyboardPart& resident) {
    speak(resident, kEndOfRecording, kChannelSpeechPad,
          speech_pad_interruptable(resident.settings));
}

}  // namespace controller
