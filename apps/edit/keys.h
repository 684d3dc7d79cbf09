#pragma once
// The key words EDIT acts on, as INT 16h function 00h gives them: scan code
// high, character low. Extended keys have character 0; the others are
// told apart by their character alone, so Ctrl+H is Backspace as well.

#include <cstdint>

#include "pc/bios_keyboard.h"
#include "pc/scan_codes.h"

namespace apps::edit {

constexpr pc::KeyWord extended_key(uint8_t scan) {
    return pc::key_word(scan, 0);
}
constexpr pc::KeyWord kKeyUp = extended_key(pc::scan_code::kUp);
constexpr pc::KeyWord kKeyDown = extended_key(pc::scan_code::kDown);
constexpr pc::KeyWord kKeyLeft = extended_key(pc::scan_code::kLeft);
constexpr pc::KeyWord kKeyRight = extended_key(pc::scan_code::kRight);
constexpr pc::KeyWord kKeyHome = extended_key(pc::scan_code::kHome);
constexpr pc::KeyWord kKeyEnd = extended_key(pc::scan_code::kEnd);
constexpr pc::KeyWord kKeyPageUp = extended_key(pc::scan_code::kPageUp);
constexpr pc::KeyWord kKeyPageDown = extended_key(pc::scan_code::kPageDown);
constexpr pc::KeyWord kKeyDelete = extended_key(pc::scan_code::kDelete);
constexpr pc::KeyWord kKeyCtrlLeft = extended_key(pc::scan_code::kCtrlLeft);
constexpr pc::KeyWord kKeyCtrlRight = extended_key(pc::scan_code::kCtrlRight);
constexpr pc::KeyWord kKeyCtrlHome = extended_key(pc::scan_code::kCtrlHome);
constexpr pc::KeyWord kKeyCtrlEnd = extended_key(pc::scan_code::kCtrlEnd);
constexpr pc::KeyWord kKeyF2 = extended_key(pc::scan_code::kF2);

constexpr uint8_t kCharBackspace = 0x08;
constexpr uint8_t kCharTab = 0x09;
constexpr uint8_t kCharEnter = 0x0D;
constexpr uint8_t kCharEscape = 0x1B;
constexpr uint8_t kCharDelete = 0x7F;  // Ctrl+Backspace
constexpr uint8_t kFirstPrintable = 0x20;

}  // namespace apps::edit
