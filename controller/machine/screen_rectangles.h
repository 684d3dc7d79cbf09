#pragma once
// The text screen as the controller touches it directly: the video mode,
// the row count, a cell's address, and the rectangles of page 0 that the
// menus save, restore and paint. The description of the video adapter,
// found on first use, is kept in the machine part.

#include <cstdint>
#include <span>

#include "pc/memory.h"

namespace controller {

struct MachinePart;

// The display hardware, as far as snow and the row count depend on it.
struct VideoAdapterInfo {
    uint8_t known = 0;        // 0 until the first screen routine has looked
    uint8_t pcjr = 0;         // model byte 0xFD
    uint8_t convertible = 0;  // model byte 0xF9
    uint8_t ega = 0;          // an EGA answers INT 10h function 12h
    uint8_t ega_mono = 0;     // ...and drives a monochrome display
};

// Video. video_mode returns 1 when the equipment word names a colour
// display, 0 for the monochrome adapter.
int video_mode(MachinePart& resident, uint8_t& mode, uint8_t& columns, uint8_t& page);
int screen_rows(MachinePart& resident);
// A cell of display page 0; null outside the screen.
pc::FarPtr cell_address(MachinePart& resident, int row, int column);

// Rectangles of page 0, clipped to the screen, in text modes only; each
// returns the number of cells handled (0 in any other mode). A buffer holds
// the cells row after row: characters, or character and attribute pairs.
// A buffer shorter than the rectangle ends the copy where it ends.
int screen_save(MachinePart& resident, int top, int left, int bottom, int right,
                std::span<uint8_t> buffer, bool with_attributes);
// Without attributes in the buffer: foreground and background both -1 keep
// the screen's attributes, anything else writes background * 16 + foreground.
int screen_restore(MachinePart& resident, int top, int left, int bottom, int right,
                   std::span<const uint8_t> buffer, int foreground, int background,
                   bool with_attributes);
int screen_paint(MachinePart& resident, int top, int left, int bottom, int right, int foreground,
                 int background);

}  // namespace controller
