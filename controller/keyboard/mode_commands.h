#pragma once
// The mode and toggle commands. The modes they switch are in
// commands/mode_state.h, what every named command does first in
// commands/command_opening.h.

#include <cstdint>

#include "controller/commands/command_opening.h"
#include "controller/commands/mode_state.h"

namespace controller {

struct KeyboardPart;

// Command handlers, by command number.
void toggle_field_mode(KeyboardPart& resident);          // 0x03
void announce_home_row(KeyboardPart& resident);          // 0x07
void say_not_used(KeyboardPart& resident);               // 0x08
void toggle_keyboard_echo(KeyboardPart& resident);       // 0x0E
void toggle_screen_echo(KeyboardPart& resident);         // 0x0F
void toggle_macros(KeyboardPart& resident);              // 0x10
void toggle_help_mode(KeyboardPart& resident);           // 0x14
void pass_key_through(KeyboardPart& resident);           // 0x15
void toggle_keypad_layer(KeyboardPart& resident);        // 0x17
void yaro_key_alone(KeyboardPart& resident);             // 0x1C
void announce_control(KeyboardPart& resident);           // 0x1D
void phonetic_spell_name(KeyboardPart& resident);        // 0x24
void spell_word_name(KeyboardPart& resident);            // 0x27
void announce_shift(KeyboardPart& resident);             // 0x2A, 0x36
void prompt_key_to_define(KeyboardPart& resident);       // 0x2E
void prompt_keys_to_record(KeyboardPart& resident);      // 0x2F
void announce_end_of_recording(KeyboardPart& resident);  // 0x30
void toggle_emulation(KeyboardPart& resident);           // 0x33
void announce_alt(KeyboardPart& resident);               // 0x38
void announce_caps_lock(KeyboardPart& resident);         // 0x3A
void toggle_key_repeat(KeyboardPart& resident);          // 0x3C
void announce_num_lock(KeyboardPart& resident);          // 0x45
void announce_scroll_lock(KeyboardPart& resident);       // 0x46
void announce_insert(KeyboardPart& resident);            // 0x52
void say_print_screen(KeyboardPart& resident);           // 0x53
void quiet_on(KeyboardPart& resident);                   // 0x01
void quiet_off(KeyboardPart& resident);                  // 0x57

}  // namespace controller
