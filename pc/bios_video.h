#pragma once
// INT 10h, the video BIOS: the text modes of the colour adapters (B800:0000)
// and of the monochrome adapter (B000:0000), cursor and display pages kept
// in the BIOS data area and in the CRTC, scrolling, character writes, the
// teletype, and the EGA's information calls.

#include <cstdint>

#include "pc/memory.h"

namespace pc {

class Machine;

constexpr uint8_t kVideoInterrupt = 0x10;

namespace video {
// Functions, in AH.
constexpr uint8_t kSetMode = 0x00;
constexpr uint8_t kSetCursorShape = 0x01;
constexpr uint8_t kSetCursor = 0x02;
constexpr uint8_t kGetCursor = 0x03;
constexpr uint8_t kSelectPage = 0x05;
constexpr uint8_t kScrollUp = 0x06;
constexpr uint8_t kScrollDown = 0x07;
constexpr uint8_t kReadCell = 0x08;
constexpr uint8_t kWriteCell = 0x09;
constexpr uint8_t kWriteChar = 0x0A;
constexpr uint8_t kTeletype = 0x0E;
constexpr uint8_t kGetMode = 0x0F;
constexpr uint8_t kCharacterGenerator = 0x11;
constexpr uint8_t kAlternateSelect = 0x12;

constexpr uint8_t kFontInformation = 0x30;  // AL of function 11h
constexpr uint8_t kEgaInformation = 0x10;   // BL of function 12h

constexpr uint8_t kColourText = 3;     // 80 x 25, 16 colours
constexpr uint8_t kMonoText = 7;       // 80 x 25 on the monochrome adapter
constexpr uint8_t kKeepMemory = 0x80;  // in the mode number: do not clear the screen (EGA)

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kNormalAttribute = 0x07;
constexpr int kTextRows = 25;

// Where a text mode's screen is: the monochrome adapter's memory for mode 7.
constexpr uint16_t text_segment(uint8_t mode) {
    return mode == kMonoText ? kMonoVideoSegment : kColourVideoSegment;
}
}  // namespace video

// Places INT 10h and sets its vector.
void install_video_bios(Machine& machine);
// Function 00h: sets the mode and clears the screen.
void set_video_mode(Machine& machine, uint8_t mode);

}  // namespace pc
