#pragma once
// A terminal cell's colours as the PC's attribute byte: foreground in bits
// 0-3 (bit 3 the intensity), background in bits 4-6, blink in bit 7. The
// terminal's 16 colours are the PC's in another order; the rest of
// xterm's palette and true colours go to the nearest of the PC's 16 (of
// its 8 dark ones, behind the text).

#include <cstdint>

#include "apps/bridge/terminal_screen.h"

namespace apps::bridge {

constexpr uint8_t kPcNormal = 0x07;  // light grey on black
constexpr uint8_t kPcBlink = 0x80;
constexpr uint8_t kPcIntensity = 0x08;

// The PC colour (0 to 15) nearest to an RGB colour; `dark_only` keeps to
// 0 to 7, the colours a background can have.
uint8_t nearest_pc_colour(uint8_t red, uint8_t green, uint8_t blue, bool dark_only);

uint8_t pc_attribute(const TerminalCell& cell);

}  // namespace apps::bridge
