#pragma once
// The bytes of the synthesizer's protocol, as the controller sends and
// receives them.

#include <cstdint>

namespace controller::protocol {

inline constexpr uint8_t kCommand = 0x05;  // Ctrl-E: optional decimal digits, then a letter
inline constexpr uint8_t kSilence = 0x18;  // Ctrl-X: stop speaking at once
inline constexpr uint8_t kEnd = 0x0D;      // carriage return: speak what came, end a command group
inline constexpr uint8_t kXon = 0x11;      // the synthesizer has room again
inline constexpr uint8_t kXoff = 0x13;     // the synthesizer's buffer is filling: hold

// Command letters.
inline constexpr uint8_t kMode = 'M';
inline constexpr uint8_t kRateFast = 'C';  // rate above 1
inline constexpr uint8_t kRateSlow = 'E';  // rate 0 or 1
inline constexpr uint8_t kVolume = 'V';
inline constexpr uint8_t kPitch = 'P';

// The silence sequence: Ctrl-X, this many blanks, a carriage return.
inline constexpr int kSilenceBlanks = 37;

}  // namespace controller::protocol
