#pragma once
// The byte values of the synthesizer's serial protocol, as the device on the
// far end of the line understands them.

#include <cstdint>

namespace synth {

constexpr uint8_t kCtrlE = 0x05;           // starts a command: digits, then one letter
constexpr uint8_t kCarriageReturn = 0x0D;  // ends an utterance or a group of commands
constexpr uint8_t kXon = 0x11;             // sent back: the buffer has room again
constexpr uint8_t kXoff = 0x13;            // sent back: the buffer is nearly full
constexpr uint8_t kCtrlX = 0x18;           // silences at once
constexpr uint8_t kBlank = 0x20;

// Command letters with a meaning for the voice; any other letter is kept as
// given.
constexpr char kVolume = 'V';
constexpr char kPitch = 'P';
constexpr char kRateFast = 'C';
constexpr char kRateSlow = 'E';
constexpr char kMode = 'M';

}  // namespace synth
