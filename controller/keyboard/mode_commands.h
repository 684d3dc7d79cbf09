#pragma once
// The mode and toggle commands, the "on"/"off" feedback they share, and the
// two things every named command does first: in help mode it only says its
// name; outside it, a command with a label says its name before it acts.

#include <cstdint>

namespace controller {

struct Resident;

// Routing waits this many ticks for the application's cursor to move.
inline constexpr uint16_t kVerticalRouteTimeout = 8;
inline constexpr uint16_t kHorizontalRouteTimeout = 18;
inline constexpr uint16_t kEmulationRouteTimeout = 54;  // slow applications
inline constexpr uint16_t kIdleThreshold = 15;
inline constexpr uint16_t kEmulationOn = 0xFFFF;

struct ModeState {
    uint16_t emulation = 0;  // 0 off, kEmulationOn on
    uint16_t vertical_route_timeout = kVerticalRouteTimeout;
    uint16_t horizontal_route_timeout = kHorizontalRouteTimeout;
    uint16_t idle_threshold = kIdleThreshold;
    // The interruptable settings as they were when help mode went on.
    uint16_t saved_interruptable_speech_pad = 0;
    uint16_t saved_interruptable_keyboard = 0;
    // The echo mode last chosen in the Keyboard Echo menu, 'C' or 'W'; the
    // keyboard echo command switches echo back on in it.
    uint8_t remembered_echo_mode = 'C';
    uint8_t menus_visible = 0xFF;  // 0 while a macro plays: menus work unseen
};

// Emulation mode on or off, with the route timeouts that go with it.
void set_emulation(ModeState& modes, bool on);

// "on" when the low byte of `state` is nonzero, else "off"; keyboard
// channel, never interruptible.
void say_on_off(Resident& resident, uint16_t state);

// The command's help-mode name on a channel; nothing for a command without one.
void speak_command_name(Resident& resident, uint8_t number, int channel, int interruptable);

// In help mode: says the command's name (keyboard channel, keyboard
// interruptable) and returns true; the handler then does nothing else.
bool help_mode_opening(Resident& resident, uint8_t number);
// The label: the name said before the command acts, unless in quiet mode.
void command_label(Resident& resident, uint8_t number);
// Both, as every named handler starts: true when the handler is to stop.
bool command_opening(Resident& resident, uint8_t number);

// Command handlers, by command number.
void toggle_field_mode(Resident& resident);          // 0x03
void announce_home_row(Resident& resident);          // 0x07
void say_not_used(Resident& resident);               // 0x08
void toggle_keyboard_echo(Resident& resident);       // 0x0E
void toggle_screen_echo(Resident& resident);         // 0x0F
void toggle_macros(Resident& resident);              // 0x10
void open_main_menu(Resident& resident);             // 0x11
void toggle_help_mode(Resident& resident);           // 0x14
void pass_key_through(Resident& resident);           // 0x15
void toggle_keypad_layer(Resident& resident);        // 0x17
void yaro_key_alone(Resident& resident);             // 0x1C
void announce_control(Resident& resident);           // 0x1D
void phonetic_spell_name(Resident& resident);        // 0x24
void spell_word_name(Resident& resident);            // 0x27
void announce_shift(Resident& resident);             // 0x2A, 0x36
void prompt_key_to_define(Resident& resident);       // 0x2E
void prompt_keys_to_record(Resident& resident);      // 0x2F
void announce_end_of_recording(Resident& resident);  // 0x30
void toggle_emulation(Resident& resident);           // 0x33
void announce_alt(Resident& resident);               // 0x38
void announce_caps_lock(Resident& resident);         // 0x3A
void toggle_key_repeat(Resident& resident);          // 0x3C
void announce_num_lock(Resident& resident);          // 0x45
void announce_scroll_lock(Resident& resident);       // 0x46
void announce_insert(Resident& resident);            // 0x52
void say_print_screen(Resident& resident);           // 0x53
void quiet_on(Resident& resident);                   // 0x01
void quiet_off(Resident& resident);                  // 0x57

}  // namespace controller
