#pragma once
// The screen as screen review sees it: a copy of the BIOS video data, cells
// addressed by display page, the PC cursor as the CRT controller shows it,
// the YARO cursor with a position on every page, the review window that
// confines it, and a snapshot of the current line for the word scans. Also
// the short beeps with which review marks the edges of what it can reach.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "controller/machine/settings_block.h"

namespace pc {
class Memory;
}

namespace controller {

struct ReviewPart;

inline constexpr int kDisplayPages = 8;
// Pages are 4096 bytes apart whatever page size the BIOS reports (an 80 x 25
// page fills only 4000 of them).
inline constexpr uint16_t kPageBytes = 4096;
inline constexpr uint8_t kLastRow = 24;
inline constexpr uint8_t kLastColumn = 79;
// The PC cursor is a linear cell number of an 80-column screen, even in
// 40-column modes.
inline constexpr uint16_t kCursorColumns = 80;

// The BIOS video data, 0040:0049 to 0040:0066, as one copy.
struct VideoState {
    uint8_t mode;
    LeWord columns;
    LeWord page_size;                          // not used for addressing
    LeWord page_start;                         // not used
    std::array<LeWord, kDisplayPages> cursor;  // per page: low byte column, high byte row
    LeWord cursor_shape;
    uint8_t active_page;
    LeWord crtc_port;  // the index port; the data port is the next one
    uint8_t mode_select;
    uint8_t palette;
};
static_assert(sizeof(VideoState) == 30);
static_assert(offsetof(VideoState, cursor) == 0x50 - 0x49);
static_assert(offsetof(VideoState, active_page) == 0x62 - 0x49);
static_assert(offsetof(VideoState, crtc_port) == 0x63 - 0x49);
static_assert(offsetof(VideoState, palette) == 0x66 - 0x49);

// The line snapshot: guard, blank, up to 80 cells of the line (character,
// attribute), blank, guard.
inline constexpr int kLineCopySize = 166;
inline constexpr int kLineCopyFirst = 4;  // index of the first copied character
inline constexpr uint8_t kLineGuard = 'Z';

struct ScreenModel {
    VideoState video_state{};

    // The PC cursor as last read from the CRT controller.
    uint8_t pc_row = 0;
    uint8_t pc_col = 0;
    uint16_t pc_pos = 0;
    // Where the application's cursor was when the YARO cursor took the
    // hardware cursor, per page; valid while pc_saved is set.
    std::array<uint16_t, kDisplayPages> saved_pc_row{};
    std::array<uint16_t, kDisplayPages> saved_pc_col{};
    uint8_t pc_saved = 0;

    uint8_t yaro_page = 0;
    std::array<uint16_t, kDisplayPages> yaro_row{};
    std::array<uint16_t, kDisplayPages> yaro_col{};

    uint8_t window_top = 0;
    uint8_t window_bottom = kLastRow;
    uint8_t window_left = 0;
    uint8_t window_right = kLastColumn;

    std::array<uint8_t, kLineCopySize> line_copy{};
    uint8_t line_copy_last = 0;  // index of the trailing guard
    uint8_t cursor_offset = 0;   // the cursor's byte offset from text_start
};

struct ScreenPosition {
    uint8_t page = 0;
    uint8_t row = 0;
    uint8_t column = 0;
};

// Counts over a stretch of screen cells.
struct CellCounts {
    int cells = 0;
    int blanks = 0;    // space characters only
    int graphics = 0;  // below 0x20 or above 0x7F, but for the code page's letters
};

void video_refresh(ReviewPart& resident);

// B000 in mode 7, B800 otherwise.
uint16_t video_segment(const VideoState& state);
// The real column count, 80 when the BIOS reports none or more than 80.
int screen_columns(const VideoState& state);
// Linear address of a cell of a page. Rows past 24 and columns past 79 are
// taken as 24 and 79, so that no address leaves the page.
uint32_t page_cell(const ReviewPart& resident, int page, int row, int column);

// Reads the cursor from CRTC registers 14 and 15 into pc_row, pc_col, pc_pos
// and the active page's slot of video_state (and, with save, into the saved
// position of that page). Returns row * 256 + column.
uint16_t pc_cursor_read(ReviewPart& resident, bool save);
// Moves only the hardware cursor; the BIOS and the application do not know.
void hw_cursor_show(ReviewPart& resident, int row, int column);
// Keeps the application's cursor position before the YARO cursor first
// moves the hardware cursor.
void take_hw_cursor(ReviewPart& resident);
// Puts the hardware cursor back where the application left it, if the YARO
// cursor had taken it.
void pc_cursor_give_back(ReviewPart& resident);
// pc_cursor_read without saving.
void pc_cursor_refresh(ReviewPart& resident);

bool yaro_is_active(const ReviewPart& resident);
void set_yaro_active(ReviewPart& resident, bool active);
// The YARO cursor's row and column on its page.
uint8_t yaro_row(const ScreenModel& screen);
uint8_t yaro_col(const ScreenModel& screen);
void set_yaro_position(ReviewPart& resident, int row, int column);
// take_hw_cursor, then the hardware cursor on the YARO cursor.
void yaro_show(ReviewPart& resident);

// Page, row and column of the active cursor; for the PC cursor as the last
// pc_cursor_read left it in video_state.
ScreenPosition active_position(const ReviewPart& resident);

// Whether line_setup reads the screen and the PC cursor first, or takes the
// snapshot and video_state as they are (a cursor the caller has placed).
enum class LineRefresh : uint8_t {
    kRefresh,
    kAsItIs,
};

// The active cursor's line in the review window: text_start, text_end
// (trimmed to one trailing blank), cursor_offset, and the snapshot.
void line_setup(ReviewPart& resident, LineRefresh refresh = LineRefresh::kRefresh);

// The word scans over a line snapshot, one cell (2 bytes) a step; each
// returns the scan position: the cell before (after) the word.
int word_start_scan(std::span<const uint8_t> line_copy, int position);
int word_end_scan(std::span<const uint8_t> line_copy, int position);

// The snapshot's last copied character, and the column of one of its indexes.
int line_copy_last_character(const ScreenModel& screen);
int line_copy_column(const ScreenModel& screen, int index);

// Cells from `first` to `last` inclusive, 2 bytes apart.
CellCounts classify_cells(const pc::Memory& memory, uint32_t first, uint32_t last);

}  // namespace controller
