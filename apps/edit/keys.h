#pragma once
// The key words EDIT acts on, as INT 16h function 00h gives them: scan code
// high, character low. Extended keys have character 0; the others are
// told apart by their character alone, so Ctrl+H is Backspace as well.

#include <cstdint>

#include "pc/bios_keyboard.h"

namespace apps::edit {

constexpr pc::KeyWord kKeyUp = 0x4800;
constexpr pc::KeyWord kKeyDown = 0x5000;
constexpr pc::KeyWord kKeyLeft = 0x4B00;
constexpr pc::KeyWord kKeyRight = 0x4D00;
constexpr pc::KeyWord kKeyHome = 0x4700;
constexpr pc::KeyWord kKeyEnd = 0x4F00;
constexpr pc::KeyWord kKeyPageUp = 0x4900;
constexpr pc::KeyWord kKeyPageDown = 0x5100;
constexpr pc::KeyWord kKeyDelete = 0x5300;
constexpr pc::KeyWord kKeyCtrlLeft = 0x7300;
constexpr pc::KeyWord kKeyCtrlRight = 0x7400;
constexpr pc::KeyWord kKeyCtrlHome = 0x7700;
constexpr pc::KeyWord kKeyCtrlEnd = 0x7500;
constexpr pc::KeyWord kKeyF2 = 0x3C00;

constexpr uint8_t kCharBackspace = 0x08;
constexpr uint8_t kCharTab = 0x09;
constexpr uint8_t kCharEnter = 0x0D;
constexpr uint8_t kCharEscape = 0x1B;
constexpr uint8_t kCharDelete = 0x7F;  // Ctrl+Backspace
constexpr uint8_t kFirstPrintable = 0x20;

}  // namespace apps::edit
