#pragma once
// The BIOS data area at 0040:0000: the machine's configuration and the state
// of the BIOS services, at the offsets every PC program knows.

#include <cstdint>

#include "pc/memory.h"

namespace pc::bios {

// Offsets in segment 0040.
constexpr uint16_t kSize = 0x100;     // the area POST clears
constexpr uint16_t kComPorts = 0x00;  // one word per serial port: its base port
constexpr int kComPortSlots = 4;
constexpr uint16_t kEquipment = 0x10;
constexpr uint16_t kMemorySize = 0x13;  // KiB of conventional memory
constexpr uint16_t kShiftFlags = 0x17;
constexpr uint16_t kHeldFlags = 0x18;
constexpr uint16_t kAltKeypad = 0x19;  // the character being typed as Alt + keypad digits
constexpr uint16_t kKeyboardHead = 0x1A;
constexpr uint16_t kKeyboardTail = 0x1C;
constexpr uint16_t kKeyboardBuffer = 0x1E;     // sixteen key words
constexpr uint16_t kKeyboardBufferEnd = 0x3E;  // one past the last slot
constexpr uint16_t kVideoMode = 0x49;
constexpr uint16_t kVideoColumns = 0x4A;
constexpr uint16_t kVideoPageSize = 0x4C;    // bytes
constexpr uint16_t kVideoPageStart = 0x4E;   // byte offset of the active page
constexpr uint16_t kCursorPositions = 0x50;  // eight words, row high, column low
constexpr int kVideoPages = 8;
constexpr uint8_t kPageMask = kVideoPages - 1;
constexpr uint16_t kCursorShape = 0x60;  // end line low, start line high
constexpr uint16_t kActivePage = 0x62;
constexpr uint16_t kCrtcPort = 0x63;    // index port of the active adapter's CRTC
constexpr uint16_t kModeSelect = 0x65;  // last value written to the mode control register
constexpr uint16_t kPalette = 0x66;     // last value written to the colour select register
constexpr uint16_t kTickCount = 0x6C;   // 32 bits
constexpr uint16_t kMidnight = 0x70;
constexpr uint16_t kBreakFlag = 0x71;
constexpr uint16_t kResetFlag = 0x72;
constexpr uint16_t kComTimeouts = 0x7C;    // one byte per serial port
constexpr uint16_t kKeyboardStart = 0x80;  // offset of the buffer's first slot
constexpr uint16_t kKeyboardEnd = 0x82;    // offset one past its last slot
constexpr uint16_t kEgaRows = 0x84;        // rows on the screen - 1
constexpr uint16_t kEgaCharHeight = 0x85;  // scan lines a character
constexpr uint16_t kEgaInfo = 0x87;
constexpr uint16_t kEgaSwitches = 0x88;
constexpr uint16_t kKeyboardStatus = 0x96;
constexpr uint16_t kKeyboardLeds = 0x97;

// Shift flags, 0x17.
namespace shift {
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;
}  // namespace shift

// Keys held down, 0x18.
namespace held {
constexpr uint8_t kLeftCtrl = 0x01;
constexpr uint8_t kLeftAlt = 0x02;
constexpr uint8_t kSysReq = 0x04;
constexpr uint8_t kPause = 0x08;  // the machine is paused until the next key
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;
}  // namespace held

// Enhanced keyboard status, 0x96.
namespace status {
constexpr uint8_t kLastE1 = 0x01;
constexpr uint8_t kLastE0 = 0x02;
constexpr uint8_t kRightCtrl = 0x04;
constexpr uint8_t kRightAlt = 0x08;
constexpr uint8_t kEnhancedKeyboard = 0x10;
}  // namespace status

// Keyboard LEDs, 0x97.
namespace leds {
constexpr uint8_t kScrollLock = 0x01;
constexpr uint8_t kNumLock = 0x02;
constexpr uint8_t kCapsLock = 0x04;
constexpr uint8_t kAll = kScrollLock | kNumLock | kCapsLock;
}  // namespace leds

constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint16_t kWarmBoot = 0x1234;  // in the reset flag: Ctrl+Alt+Del
constexpr uint8_t kBreakSeen = 0x80;    // in the break flag: Ctrl+Break was pressed

constexpr uint32_t address(uint16_t offset) {
    return linear(kBiosDataSegment, offset);
}

inline uint8_t read8(const Memory& memory, uint16_t offset) {
    return memory.read8(address(offset));
}
inline uint16_t read16(const Memory& memory, uint16_t offset) {
    return memory.read16(address(offset));
}
inline uint32_t read32(const Memory& memory, uint16_t offset) {
    return memory.read32(address(offset));
}
inline void write8(Memory& memory, uint16_t offset, uint8_t value) {
    memory.write8(address(offset), value);
}
inline void write16(Memory& memory, uint16_t offset, uint16_t value) {
    memory.write16(address(offset), value);
}
inline void write32(Memory& memory, uint16_t offset, uint32_t value) {
    memory.write32(address(offset), value);
}

// The cursor of a display page: row and column.
struct CursorPosition {
    uint8_t row = 0;
    uint8_t column = 0;
    friend bool operator==(CursorPosition, CursorPosition) = default;
};

inline CursorPosition cursor(const Memory& memory, int page) {
    uint16_t word =
        read16(memory, static_cast<uint16_t>(kCursorPositions + 2 * (page & kPageMask)));
    return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
}

}  // namespace pc::bios
