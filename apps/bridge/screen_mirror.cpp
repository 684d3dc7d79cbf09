/*
 * Keeps a copy of the cells on the display and turns each wanted screen into the video calls that
 * make up the difference. present() replays the terminal's scrolls where they save writing, then
 * writes the cells that still differ, and last places the cursor. Each call that changes the
 * display is matched by the same change to shown_, since a cell that differs from the copy is the
 * only kind that gets written.
 */
#include "apps/bridge/screen_mirror.h"

#include <cstdlib>

namespace apps::bridge {

namespace {
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBlankAttribute = 0x07;
}  // namespace

ScreenMirror::ScreenMirror(VideoCalls& video, int rows, int columns)
    : video_(video), rows_(rows), columns_(columns), shown_(static_cast<size_t>(rows * columns)) {}

void ScreenMirror::clear() {
    // Zero lines blanks the whole band instead of moving it.
    video_.scroll(0, rows_ - 1, 0, kBlankAttribute);
    shown_.assign(shown_.size(), PcCell{kBlank, kBlankAttribute});
}

void ScreenMirror::present(const std::vector<PcCell>& wanted, TerminalPosition cursor,
                           bool cursor_visible, const std::vector<TerminalScroll>& scrolls,
                           const std::optional<CellRun>& first) {
    // Others move the hardware cursor too (a screen reader reviewing the
    // screen): where it is now is not known.
    cursor_row_ = cursor_column_ = -1;
    // Consecutive moves of one band are one move.
    std::vector<TerminalScroll> merged;
    // Three moves of one line become one move of three; opposite moves cancel out, and what they
    // left behind is repaired as changed cells.
    for (const TerminalScroll& scroll : scrolls) {
        if (!merged.empty() && merged.back().top == scroll.top &&
            merged.back().bottom == scroll.bottom)
            merged.back().lines += scroll.lines;
        else
            merged.push_back(scroll);
    }
    for (const TerminalScroll& scroll : merged) scroll_if_it_helps(scroll, wanted);

    if (first) {
        write_changes(wanted, first->row, first->column, first->end);
        // Colour-only changes go in here and are recorded in shown_, so the pass over all rows
        // below finds them equal and makes no call for them. Cells with a new character are left
        // to that pass.
        for (size_t at = 0; at < shown_.size(); ++at) {
            if (shown_[at] == wanted[at] || shown_[at].character != wanted[at].character) continue;
            video_.put(static_cast<int>(at) / columns_, static_cast<int>(at) % columns_,
                       wanted[at]);
            shown_[at] = wanted[at];
        }
    }
    for (int row = 0; row < rows_; ++row) write_changes(wanted, row, 0, columns_);

    move_cursor(cursor.row, cursor.column);
    // The initial -1 equals neither 0 nor 1, so the first call sets the cursor's visibility
    // whatever it is.
    if (cursor_visible_ != int{cursor_visible}) {
        video_.show_cursor(cursor_visible);
        cursor_visible_ = cursor_visible;
    }
}

void ScreenMirror::write_changes(const std::vector<PcCell>& wanted, int row, int column,
                                 int end) {
    while (column < end) {
        size_t at = static_cast<size_t>(row * columns_ + column);
        if (shown_[at] == wanted[at]) {
            ++column;
            continue;
        }
        int count = 1;
        if (wanted[at].character == kBlank) {
            // The run stops at a cell already right, so only changed cells are written.
            while (column + count < end && wanted[at + count] == wanted[at] &&
                   shown_[at + count] != wanted[at])
                ++count;
        }
        move_cursor(row, column);
        video_.write(wanted[at], count);
        for (int i = 0; i < count; ++i) shown_[at + i] = wanted[at];
        column += count;
    }
}

void ScreenMirror::scroll_if_it_helps(const TerminalScroll& scroll,
                                      const std::vector<PcCell>& wanted) {
    int height = scroll.bottom - scroll.top + 1;
    // A total of 0 would blank the band, and a move of its full height or more keeps none of its
    // rows.
    if (scroll.lines == 0 || std::abs(scroll.lines) >= height) return;
    std::vector<PcCell> after = scrolled(scroll);
    // On a tie the display stays as it is: the scroll would save no writes.
    if (matches(after, wanted, scroll.top, scroll.bottom) <=
        matches(shown_, wanted, scroll.top, scroll.bottom))
        return;
    video_.scroll(scroll.top, scroll.bottom, scroll.lines, kBlankAttribute);
    shown_ = std::move(after);
}

std::vector<PcCell> ScreenMirror::scrolled(const TerminalScroll& scroll) const {
    std::vector<PcCell> after = shown_;
    for (int row = scroll.top; row <= scroll.bottom; ++row) {
        // Positive lines move text up: in band 0 to 24 with 1 line, row 0 takes row 1, and row 24
        // would take 25, outside the band, so it becomes blank.
        int from = row + scroll.lines;
        for (int column = 0; column < columns_; ++column) {
            size_t at = static_cast<size_t>(row * columns_ + column);
            after[at] = from >= scroll.top && from <= scroll.bottom
                            ? shown_[static_cast<size_t>(from * columns_ + column)]
                            : PcCell{kBlank, kBlankAttribute};
        }
    }
    return after;
}

int ScreenMirror::matches(const std::vector<PcCell>& screen, const std::vector<PcCell>& wanted,
                          int top, int bottom) const {
    int count = 0;
    for (size_t at = static_cast<size_t>(top * columns_);
         at < static_cast<size_t>((bottom + 1) * columns_); ++at)
        if (screen[at] == wanted[at]) ++count;
    return count;
}

void ScreenMirror::move_cursor(int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    video_.set_cursor(row, column);
    cursor_row_ = row;
    cursor_column_ = column;
}

}  // namespace apps::bridge
