#pragma once
// Where the cursors are, and the monitored spots: up to 30 screen cells
// whose characters and attributes are watched, one spot per keyboard
// request of the application; when a spot changes, the frame that covers it
// is read aloud.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "controller/machine/settings_block.h"

namespace controller {

struct ReviewPart;

// Bytes of video memory a spot's checksum covers: its cell, the next 7 and
// the character of the one after them.
inline constexpr int kMonitorSumBytes = 17;

struct MonitorState {
    std::array<uint16_t, kMonitorSpots> monitor_sums{};
    uint8_t monitor_next = 0;  // the spot examined last
    // Set while a changed spot's frame is spoken, with the spot's index.
    uint8_t speaking = 0;
    uint8_t speaking_spot = 0;
    uint8_t speaking_page = 0;
};

// "row R column C", counted from 1, into `out`; returns the length.
size_t row_column_text(int row, int column, std::span<char> out);

// Speaks the active cursor's row and column, and its page when the page
// shown is not the YARO cursor's; keyboard channel.
void position_speak(ReviewPart& resident);

// The 16-bit sum of a spot's bytes on a display page.
uint16_t monitor_sum(ReviewPart& resident, MonitorSpot spot, int page);
// Examines the next spot; speaks its frame when it has changed. Nothing
// while no spot is in use or the main menu is open.
void monitor_check(ReviewPart& resident);
// Every spot's checksum from the screen as it is, so that the next check
// starts again from spot 0 without speaking what was already there.
void monitor_recompute(ReviewPart& resident);
// Start-up: no spot in use, every spot's row and column 0xFF, sums 0.
void monitor_clear(ReviewPart& resident);

// Command handlers, by command number.
void say_position(ReviewPart& resident);           // 0x23
void say_inactive_position(ReviewPart& resident);  // 0x37
void monitor_toggle(ReviewPart& resident);         // 0x2D

}  // namespace controller
