#pragma once
// Scan codes of the IBM PC keyboard: the set-1 make code of every key (the
// break code adds kBreakBit; the grey keys send the code of their keypad
// twin after E0), and the scan bytes the BIOS puts in key words for the
// Ctrl combinations that have no key of their own.

#include <cstdint>

namespace pc::scan_code {

// clang-format off
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t k1 = 0x02, k2 = 0x03, k3 = 0x04, k4 = 0x05, k5 = 0x06;
constexpr uint8_t k6 = 0x07, k7 = 0x08, k8 = 0x09, k9 = 0x0A, k0 = 0x0B;
constexpr uint8_t kMinus = 0x0C, kEquals = 0x0D, kBackspace = 0x0E, kTab = 0x0F;
constexpr uint8_t kQ = 0x10, kW = 0x11, kE = 0x12, kR = 0x13, kT = 0x14;
constexpr uint8_t kY = 0x15, kU = 0x16, kI = 0x17, kO = 0x18, kP = 0x19;
constexpr uint8_t kLeftBracket = 0x1A, kRightBracket = 0x1B;
constexpr uint8_t kEnter = 0x1C;  // keypad Enter with E0
constexpr uint8_t kCtrl = 0x1D;   // right Ctrl with E0
constexpr uint8_t kA = 0x1E, kS = 0x1F, kD = 0x20, kF = 0x21, kG = 0x22;
constexpr uint8_t kH = 0x23, kJ = 0x24, kK = 0x25, kL = 0x26;
constexpr uint8_t kSemicolon = 0x27, kApostrophe = 0x28, kBackquote = 0x29;
constexpr uint8_t kLeftShift = 0x2A, kBackslash = 0x2B;
constexpr uint8_t kZ = 0x2C, kX = 0x2D, kC = 0x2E, kV = 0x2F, kB = 0x30;
constexpr uint8_t kN = 0x31, kM = 0x32;
constexpr uint8_t kComma = 0x33, kPeriod = 0x34;
constexpr uint8_t kSlash = 0x35;  // keypad / with E0
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kPrintScreen = 0x37;  // keypad * without E0
constexpr uint8_t kAlt = 0x38;          // right Alt with E0
constexpr uint8_t kSpace = 0x39, kCapsLock = 0x3A;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
constexpr uint8_t kNumLock = 0x45;     // Pause with E1, or with Ctrl
constexpr uint8_t kScrollLock = 0x46;  // Break with E0, or with Ctrl

// The keypad, which is also the cursor pad (the grey keys send the same
// codes after E0).
constexpr uint8_t kHome = 0x47;        // keypad 7
constexpr uint8_t kUp = 0x48;          // keypad 8
constexpr uint8_t kPageUp = 0x49;      // keypad 9
constexpr uint8_t kKeypadMinus = 0x4A;
constexpr uint8_t kLeft = 0x4B;        // keypad 4
constexpr uint8_t kKeypad5 = 0x4C;
constexpr uint8_t kRight = 0x4D;       // keypad 6
constexpr uint8_t kKeypadPlus = 0x4E;
constexpr uint8_t kEnd = 0x4F;         // keypad 1
constexpr uint8_t kDown = 0x50;        // keypad 2
constexpr uint8_t kPageDown = 0x51;    // keypad 3
constexpr uint8_t kInsert = 0x52;      // keypad 0
constexpr uint8_t kDelete = 0x53;      // keypad .
constexpr uint8_t kSysReq = 0x54;      // Alt+Print Screen
constexpr uint8_t kF11 = 0x57;
constexpr uint8_t kF12 = 0x58;         // the last key of the keyboard

// Scan bytes of key words only.
constexpr uint8_t kAltEsc = 0x01;  // the enhanced keyboard's Alt+Esc, character 0
constexpr uint8_t kAltX = 0x2D;    // Alt+X, character 0
constexpr uint8_t kCtrlLeft = 0x73;
constexpr uint8_t kCtrlRight = 0x74;
constexpr uint8_t kCtrlEnd = 0x75;
constexpr uint8_t kCtrlHome = 0x77;
constexpr uint8_t kCtrlUp = 0x8D;
constexpr uint8_t kCtrlDown = 0x91;
constexpr uint8_t kCtrlDelete = 0x93;
// The character byte of a grey key's word, as the enhanced reads give it.
constexpr uint8_t kGreyCharacter = 0xE0;
// clang-format on

}  // namespace pc::scan_code
