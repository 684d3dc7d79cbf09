#pragma once
// What the keyboard hooks' files share (the hardware hook, the service hook,
// word echo and key insertion): the beep for input dropped or refused,
// whether help mode is on, and the key echo of one key.

#include <cstdint>

#include "controller/keyboard/keyboard_part.h"

namespace controller {

inline constexpr uint16_t kRefusedHz = 254;
inline constexpr uint32_t kRefusedTicks = 1;  // input dropped or refused

inline bool help_mode(const KeyboardPart& resident) {
    return resident.modes.help_mode_flag != 0;
}

// The character key echo names for a key word: 0 for a grey key, whose name
// is that of the key without a character.
uint8_t echo_character(uint16_t key);
// The key echo of one key, on the keyboard channel.
void speak_typed_key(KeyboardPart& resident, uint16_t key);

}  // namespace controller
