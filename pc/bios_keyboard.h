#pragma once
// The keyboard BIOS. INT 09h reads each set-1 scan code from port 0x60,
// keeps the shift states in 0040:0017, 0018 and 0096 and turns key presses
// into key words in the buffer at 0040:001E. INT 16h hands them to
// programs, in the old form (functions 00h-02h) or the enhanced keyboard's
// (10h-12h).

#include <cstdint>
#include <optional>

namespace pc {

class Machine;
class Memory;

// A keyboard buffer word: scan code in the high byte, character in the low.
using KeyWord = uint16_t;
constexpr KeyWord key_word(uint8_t scan, uint8_t character) {
    return static_cast<KeyWord>((scan << 8) | character);
}
constexpr uint8_t key_scan(KeyWord key) {
    return static_cast<uint8_t>(key >> 8);
}
constexpr uint8_t key_character(KeyWord key) {
    return static_cast<uint8_t>(key);
}

constexpr uint8_t kPrintScreenInterrupt = 0x05;
constexpr uint8_t kKeyboardInterrupt = 0x09;
constexpr uint8_t kKeyboardService = 0x16;
constexpr uint8_t kBreakInterrupt = 0x1B;

namespace keyboard_service {
// Functions, in AH.
constexpr uint8_t kRead = 0x00;
constexpr uint8_t kStatus = 0x01;
constexpr uint8_t kShiftFlags = 0x02;
constexpr uint8_t kStore = 0x05;  // CX: key word; AL = 0 stored, 1 buffer full
constexpr uint8_t kReadEnhanced = 0x10;
constexpr uint8_t kStatusEnhanced = 0x11;
constexpr uint8_t kShiftFlagsEnhanced = 0x12;

// AH of function 12h: which shift keys are down.
constexpr uint8_t kLeftCtrlDown = 0x01;
constexpr uint8_t kLeftAltDown = 0x02;
constexpr uint8_t kRightCtrlDown = 0x04;
constexpr uint8_t kRightAltDown = 0x08;
constexpr uint8_t kScrollLockDown = 0x10;
constexpr uint8_t kNumLockDown = 0x20;
constexpr uint8_t kCapsLockDown = 0x40;
constexpr uint8_t kSysReqDown = 0x80;
}  // namespace keyboard_service

// Places INT 09h and INT 16h and sets their vectors.
void install_keyboard_bios(Machine& machine);

// The buffer between the offsets at 0040:0080 and 0040:0082, as INT 09h
// fills it: appends at the tail; false when it is full (15 keys).
bool store_key(Memory& memory, KeyWord key);
// The key word at the head, which stays there.
std::optional<KeyWord> peek_key(const Memory& memory);

// A stored key word as the old read functions give it: the grey keys'
// E0 marks taken out, nothing for the keys only the enhanced keyboard has.
std::optional<KeyWord> standard_key(KeyWord stored);
// A stored key word as the enhanced read functions give it.
KeyWord enhanced_key(KeyWord stored);

}  // namespace pc
