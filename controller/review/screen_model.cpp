/*
 * Turns BIOS video data, CRT controller registers and screen memory into the positions and line
 * text that review works with. video_refresh copies the BIOS data, pc_cursor_read corrects the
 * cursor from the CRTC, active_position picks the YARO or PC cursor, and line_setup cuts that
 * cursor's line into line_copy for the word scans. The YARO cursor borrows the one hardware
 * cursor, so the application's position has to be saved before the first move. Ports, segment and
 * columns come from video_state, which must be filled first.
 */
#include "controller/review/screen_model.h"

#include <algorithm>

#include "controller/review/review_part.h"
#include "controller/machine/machine_routines.h"
#include "controller/review/word_class.h"
#include "controller/text/char_class.h"
#include "pc/bios_data.h"
#include "pc/bios_video.h"
#include "pc/crtc.h"

namespace controller {

namespace {

namespace bios = pc::bios;

constexpr uint16_t kVideoDataFirst = bios::kVideoMode;
constexpr uint16_t kHiddenCursor = 2000;                   // a CRTC position past the screen
constexpr uint16_t kHiddenCursorReadsAs = kCursorColumns;  // row 1, column 0

constexpr uint8_t kBlank = ' ';

uint8_t page_of(int page) {
    return static_cast<uint8_t>(page & bios::kPageMask);
}

// Giving a blank outside the copy lets joins_digits look two bytes to either side of an index
// without checking bounds itself.
uint8_t char_at(std::span<const uint8_t> copy, int index) {
    if (index < 0 || index >= static_cast<int>(copy.size())) return kBlank;
    return copy[static_cast<size_t>(index)];
}

bool has(uint8_t c, uint8_t bits) {
    return (word_class_table[c] & bits) != 0;
}

// A comma, period or colon between two digits belongs to the number.
bool joins_digits(std::span<const uint8_t> copy, int index) {
    // Neighbouring characters are two bytes apart, with an attribute between: in "3.5" a period at
    // index 6 looks at 4 and 8.
    return has(char_at(copy, index), kWordJoiner) && is_decimal_digit(char_at(copy, index - 2)) &&
           is_decimal_digit(char_at(copy, index + 2));
}

bool in_word(std::span<const uint8_t> copy, int index) {
    return has(char_at(copy, index), kWordCharacter) || joins_digits(copy, index);
}

uint8_t crtc_register(ReviewPart& resident, uint8_t reg) {
    pc::Ports& ports = resident.machine.ports;
    uint16_t index_port = resident.screen.video_state.crtc_port.get();
    ports.out(index_port, reg);
    return ports.in(static_cast<uint16_t>(index_port + 1));
}

void set_crtc_register(ReviewPart& resident, uint8_t reg, uint8_t value) {
    pc::Ports& ports = resident.machine.ports;
    uint16_t index_port = resident.screen.video_state.crtc_port.get();
    ports.out(index_port, reg);
    ports.out(static_cast<uint16_t>(index_port + 1), value);
}

// The CRTC counts cells from the start of its memory: on a page other than
// page 0 the BIOS puts the page's start in front of the cursor's cell.
uint16_t page_start_cells(const ReviewPart& resident) {
    // Bytes to cells, two bytes each: a page start of 4096 is cell 2048.
    return static_cast<uint16_t>(resident.screen.video_state.page_start.get() / 2);
}

}  // namespace

// Also replaces the cursor slots with the BIOS's own values, dropping what pc_cursor_read stored
// there.
void video_refresh(ReviewPart& resident) {
    std::array<uint8_t, sizeof(VideoState)> bytes{};
    resident.machine.memory.read_block(bios::address(kVideoDataFirst), bytes);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&resident.screen.video_state));
}

uint16_t video_segment(const VideoState& state) {
    return pc::video::text_segment(state.mode);
}

int screen_columns(const VideoState& state) {
    int columns = state.columns.get();
    return columns == 0 || columns > kCursorColumns ? kCursorColumns : columns;
}

// In 80 columns, page 1, row 2, column 5 lies 4096 + (2 * 80 + 5) * 2 = 4426 bytes into the
// segment. The largest offset within a page is 3998, short of the next page.
uint32_t page_cell(const ReviewPart& resident, int page, int row, int column) {
    const VideoState& state = resident.screen.video_state;
    uint32_t offset =
        uint32_t{page_of(page)} * kPageBytes +
        (static_cast<uint32_t>(std::clamp(row, 0, int{kLastRow})) * screen_columns(state) +
         static_cast<uint32_t>(std::clamp(column, 0, int{kLastColumn}))) *
            2;
    return pc::linear(video_segment(state), 0) + offset;
}

uint16_t pc_cursor_read(ReviewPart& resident, bool save) {
    ScreenModel& screen = resident.screen;
    video_refresh(resident);
    uint16_t position = static_cast<uint16_t>(crtc_register(resident, pc::crtc::kCursorHigh) << 8);
    position = static_cast<uint16_t>(position | crtc_register(resident, pc::crtc::kCursorLow));
    const uint16_t start = page_start_cells(resident);
    // A position below the page's start is kept, as subtracting would wrap the unsigned value and
    // make it read as hidden. With a start of 2048, 2213 becomes 165: row 2, column 5.
    if (position >= start) position = static_cast<uint16_t>(position - start);
    if (position >= kHiddenCursor) position = kHiddenCursorReadsAs;
    // The CRTC, not the BIOS, is the authority: programs set it directly.
    uint8_t row = static_cast<uint8_t>(position / kCursorColumns);
    uint8_t column = static_cast<uint8_t>(position % kCursorColumns);
    screen.pc_row = row;
    screen.pc_col = column;
    screen.pc_pos = position;
    uint8_t page = page_of(screen.video_state.active_page);
    uint16_t word = static_cast<uint16_t>(row << 8 | column);
    // Has to follow video_refresh, which has just put the BIOS's value in this slot;
    // active_position reads the PC cursor from here.
    screen.video_state.cursor[page].set(word);
    if (save) {
        screen.saved_pc_row[page] = row;
        screen.saved_pc_col[page] = column;
    }
    return word;
}

void hw_cursor_show(ReviewPart& resident, int row, int column) {
    uint16_t position = static_cast<uint16_t>(
        page_start_cells(resident) + row * screen_columns(resident.screen.video_state) + column);
    set_crtc_register(resident, pc::crtc::kCursorHigh, static_cast<uint8_t>(position >> 8));
    set_crtc_register(resident, pc::crtc::kCursorLow, static_cast<uint8_t>(position));
}

void take_hw_cursor(ReviewPart& resident) {
    // A second save while the YARO cursor holds the hardware cursor would record the YARO position
    // as the application's.
    if (resident.screen.pc_saved) return;
    pc_cursor_read(resident, true);
    resident.screen.pc_saved = kFlagOn;
}

void pc_cursor_give_back(ReviewPart& resident) {
    ScreenModel& screen = resident.screen;
    if (screen.pc_saved) {
        uint8_t page = page_of(screen.video_state.active_page);
        hw_cursor_show(resident, screen.saved_pc_row[page], screen.saved_pc_col[page]);
    }
    screen.pc_saved = 0;
}

void pc_cursor_refresh(ReviewPart& resident) {
    pc_cursor_read(resident, false);
}

bool yaro_is_active(const ReviewPart& resident) {
    return resident.settings.general.yaro_active != 0;
}

void set_yaro_active(ReviewPart& resident, bool active) {
    resident.settings.general.yaro_active = active ? kFlagOn : 0;
}

uint8_t yaro_row(const ScreenModel& screen) {
    return static_cast<uint8_t>(screen.yaro_row[page_of(screen.yaro_page)]);
}

uint8_t yaro_col(const ScreenModel& screen) {
    return static_cast<uint8_t>(screen.yaro_col[page_of(screen.yaro_page)]);
}

// Clamps to the screen, not the review window: column 80 becomes 79. The hardware cursor stays
// where it is until yaro_show.
void set_yaro_position(ReviewPart& resident, int row, int column) {
    ScreenModel& screen = resident.screen;
    uint8_t page = page_of(screen.yaro_page);
    screen.yaro_row[page] = static_cast<uint16_t>(std::clamp(row, 0, int{kLastRow}));
    screen.yaro_col[page] = static_cast<uint16_t>(std::clamp(column, 0, int{kLastColumn}));
}

void yaro_show(ReviewPart& resident) {
    take_hw_cursor(resident);
    hw_cursor_show(resident, yaro_row(resident.screen), yaro_col(resident.screen));
}

ScreenPosition active_position(const ReviewPart& resident) {
    const ScreenModel& screen = resident.screen;
    if (yaro_is_active(resident))
        return {page_of(screen.yaro_page), yaro_row(screen), yaro_col(screen)};
    uint8_t page = page_of(screen.video_state.active_page);
    uint16_t cursor = screen.video_state.cursor[page].get();
    return {page, static_cast<uint8_t>(cursor >> 8), static_cast<uint8_t>(cursor)};
}

void line_setup(ReviewPart& resident, LineRefresh refresh) {
    ScreenModel& screen = resident.screen;
    if (refresh == LineRefresh::kRefresh) {
        video_refresh(resident);
        pc_cursor_read(resident, false);
    }
    ScreenPosition at = active_position(resident);
    int left = std::min<int>(screen.window_left, kLastColumn);
    // Bounded below by left, so that even a window whose right edge lies left of its left one
    // yields one cell.
    int right = std::clamp<int>(screen.window_right, left, kLastColumn);
    uint32_t start = page_cell(resident, at.page, at.row, left);
    // A cursor outside the window's columns (the PC cursor while a frame is
    // active, or the YARO cursor put on it) reads the window's nearest
    // column, so every read stays on the line and in the page.
    int column = std::clamp<int>(at.column, left, right);
    screen.cursor_offset = static_cast<uint8_t>((column - left) * 2);

    const pc::Memory& memory = resident.machine.memory;
    int last = right - left;  // in cells from text_start
    while (last >= 0 && is_word_blank(memory.read8(start + static_cast<uint32_t>(last) * 2)))
        --last;
    // Gives back one blank after trimming: "DIR" at the left edge of an 80-cell window trims to
    // cell 2 and ends at 3. A blank line goes from -1 to 0, so end never lies before start.
    if (last != right - left) ++last;
    uint32_t end = start + static_cast<uint32_t>(last) * 2;

    auto& copy = screen.line_copy;
    copy[0] = kLineGuard;
    copy[1] = kBlank;
    copy[2] = kBlank;
    copy[3] = kBlank;
    int index = kLineCopyFirst;
    // end addresses a character, so the last cell's attribute is not copied. The "DIR" line puts 7
    // bytes at 4 to 10 and the guard at 13; a full 80 cells put the guard at 165, the last index
    // of line_copy.
    for (uint32_t at_byte = start; at_byte <= end; ++at_byte)
        copy[static_cast<size_t>(index++)] = memory.read8(at_byte);
    copy[static_cast<size_t>(index++)] = kBlank;  // in place of the last attribute
    copy[static_cast<size_t>(index++)] = kBlank;
    copy[static_cast<size_t>(index)] = kLineGuard;
    screen.line_copy_last = static_cast<uint8_t>(index);

    set_memory_range(resident.text.range, memory, start, end, kStrideCells);
}

// Steps back over trailing marks, the word, then leading marks, so the word begins at the result +
// 2. Starting on an even index keeps the scan on characters, not attributes.
int word_start_scan(std::span<const uint8_t> copy, int p) {
    while (has(char_at(copy, p), kWordTrailing) && p > 0) p -= 2;
    while (in_word(copy, p) && p > 0) p -= 2;
    while (has(char_at(copy, p), kWordLeading) && p > 0) p -= 2;
    return p;
}

// Takes the classes in the opposite order to word_start_scan. The result can reach copy.size() or
// pass it, so check it before indexing.
int word_end_scan(std::span<const uint8_t> copy, int p) {
    const int end = static_cast<int>(copy.size());
    while (has(char_at(copy, p), kWordLeading) && p < end) p += 2;
    while (in_word(copy, p) && p < end) p += 2;
    while (has(char_at(copy, p), kWordTrailing) && p < end) p += 2;
    return p;
}

// Steps back over the two blanks and the guard that line_setup appends: guard at 13, last
// character at 10.
int line_copy_last_character(const ScreenModel& screen) {
    return screen.line_copy_last - 3;
}

// With the window's left edge at column 5, index 10 is column 5 + 6 / 2 = 8. The left edge must
// still be the one line_setup used for the snapshot.
int line_copy_column(const ScreenModel& screen, int index) {
    return std::min<int>(screen.window_left, kLastColumn) + (index - kLineCopyFirst) / 2;
}

// An empty stretch, with last below first, counts nothing. A cell holding 0x00 is not a blank.
CellCounts classify_cells(const pc::Memory& memory, uint32_t first, uint32_t last) {
    CellCounts counts;
    for (uint32_t at = first; at <= last; at += 2) {
        uint8_t c = memory.read8(at);
        ++counts.cells;
        if (c == kBlank) ++counts.blanks;
        if ((c < 0x20 || c > 0x7F) && !is_letter(c)) ++counts.graphics;
    }
    return counts;
}

}  // namespace controller
