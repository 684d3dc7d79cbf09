#pragma once
// Frames: named rectangles of the screen. The frame table lives in the
// settings block; the frame map tells for every screen cell which frame it
// belongs to and that frame's flags as they were when the map was painted.
// The active frame's rectangle is the review window; a silent frame keeps
// screen echo quiet for the writes inside it; a frame can be spoken, on
// request or when a monitored spot inside it changes.

#include <array>
#include <cstdint>

#include "controller/machine/settings_block.h"

namespace controller {

struct ReviewPart;

inline constexpr int kMapRows = 25;
inline constexpr int kMapColumns = 80;

struct FrameMapCell {
    uint8_t frame;
    uint8_t flags;
};
static_assert(sizeof(FrameMapCell) == 2);

struct FrameState {
    std::array<FrameMapCell, kMapRows * kMapColumns> frame_map{};
    uint8_t active_frame = 0;
    uint8_t last_frame_number = 1;  // what the frame dialogs offer
    // The frame form's item line with its four values.
    std::array<char, 80> form_line{};
};
static_assert(sizeof(FrameState::frame_map) == 4000);

// How a frame is spoken.
enum class FrameSpeakMode : uint8_t {
    kDialog,   // the first row may interrupt speech under way
    kMonitor,  // a monitored spot changed: nothing interrupts
};

// Paints the frame's rectangle into the map with its number and flags.
void frame_paint(ReviewPart& resident, int frame);
// Every record back to the default, and the map all frame 0. The active
// frame and the review window stay as they are.
void frames_reset(ReviewPart& resident);
// The map painted anew (frame 0, then every defined frame in increasing
// order) and the active frame made the review window; a YARO cursor outside
// it is put on its top left cell, and that is said.
void frames_rebuild(ReviewPart& resident);
// After a frame table has been read: the highest defined frame marked
// active becomes the active frame (frame 0 if none), then frames_rebuild.
void frames_after_load(ReviewPart& resident);

// The frame a screen cell belongs to, and whether writes to it are spoken.
uint8_t frame_at(const ReviewPart& resident, int row, int column);
bool frame_cell_silent(const ReviewPart& resident, int row, int column);
// 0 to 200, else 0.
const FrameRecord& frame_record(const ReviewPart& resident, int frame);

// The frame at the cell a letter of the frame dialogs names (upper case):
// P the application's cursor as it was when the main menu opened, J the
// YARO cursor, A whichever of the two was active then. -1 for any other.
int frame_named_by(const ReviewPart& resident, uint8_t letter);

// Speaks the rows of a frame on a display page, row by row from its top:
// the text of each row without what trails it, "blank" for an empty row,
// and one "blank" for a frame with nothing in it.
void frame_speak_rows(ReviewPart& resident, int frame, int page, FrameSpeakMode mode);
// The frame that covers the monitored spot being spoken, read on the page
// its checksum was taken from, so that what is heard is what changed.
void frame_speak_monitored(ReviewPart& resident);

}  // namespace controller
