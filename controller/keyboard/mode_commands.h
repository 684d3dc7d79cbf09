#pragma once
// The mode and toggle commands. The modes they switch are in
// commands/mode_state.h, what every named command does first in
// commands/command_opening.h.

#include <cstdint>

#include "controller/commands/command_opening.h"
#include "controller/commands/mode_state.h"

namespace controller {

struct Resident;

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
