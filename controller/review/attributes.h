#pragma once
// The attribute byte of the cell at the active cursor, in words: colour
// names on a colour display, highlight names on a monochrome one. Which
// colours are named is the say mode, set in the Say Enhancement menu.

#include <cstdint>
#include <string_view>

namespace controller {

struct ReviewPart;

// enhancement_say_mode values (bits: 0x01 foreground, 0x10 background).
inline constexpr uint8_t kSayForeground = 1;
inline constexpr uint8_t kSayBackground = 16;
inline constexpr uint8_t kSayBoth = 17;

struct AttributeState {
    uint8_t enhancement_say_mode = kSayBoth;  // 0 makes say enhancement silent
};

// The name of a 4-bit colour number ("light blue "), blank included.
std::string_view colour_name(uint8_t colour);
// The name of a whole attribute byte on a monochrome display.
std::string_view monochrome_name(uint8_t attribute);

// The display is monochrome by the equipment word (INT 11h) alone.
bool display_is_monochrome(ReviewPart& resident);

// Command handler 0x16.
void say_enhancement(ReviewPart& resident);

}  // namespace controller
