/*
 * Finds the menu bar a key moved by comparing the background colours of two screens, then picks
 * the cell where the PC's cursor should stand. moved_highlight yields a run within one row, or
 * nothing; tracked_cursor weighs that run against the program's own cursor. Neither keeps state
 * between calls.
 */
#include "apps/bridge/highlight_tracker.h"

#include <array>

namespace apps::bridge {

namespace {

// Bit 7 and the text colour are masked out, so a change in those alone moves no bar.
constexpr uint8_t background(PcCell cell) {
    return cell.attribute & 0x70;
}

// A character words are made of: letters, digits and the PC's letters
// above 0x7F (not its blanks 0xFA and 0xFF).
constexpr bool word_character(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0x80 && c != 0xFA && c != 0xFF);
}

}  // namespace

std::optional<CellRun> moved_highlight(const std::vector<PcCell>& before,
                                       const std::vector<PcCell>& after, int rows, int columns) {
    auto at = [&](const std::vector<PcCell>& screen, int row, int column) {
        return screen[static_cast<size_t>(row * columns + column)];
    };
    auto changed = [&](int row, int column) {
        return background(at(before, row, column)) != background(at(after, row, column));
    };
    // The colours changed cells had: a bar's colour leaves one run for
    // another, while a bar that loses the focus takes a colour of its own.
    std::array<bool, 8> left{};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (changed(row, column)) left[background(at(before, row, column)) >> 4] = true;
    std::optional<CellRun> first;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns;) {
            if (!changed(row, column)) {
                ++column;
                continue;
            }
            const uint8_t bar = background(at(after, row, column));
            int end = column + 1;
            while (end < columns && changed(row, end) && background(at(after, row, end)) == bar)
                ++end;
            // Off-screen counts as different, so a bar may touch the screen's edge.
            auto differs = [&](int r, int c) {
                if (r < 0 || r >= rows || c < 0 || c >= columns) return true;
                return background(at(after, r, c)) != bar;
            };
            // A bar going from row 3 to row 4, 0x70 on 0x10, changes both rows. Row 3's run now
            // matches row 2 and is passed over; row 4's stands alone, and left[7] is set by row 3,
            // so it is returned.
            if (differs(row, column - 1) && differs(row, end) && differs(row - 1, column) &&
                differs(row + 1, column)) {
                if (left[bar >> 4]) return CellRun{row, column, end};
                if (!first) first = CellRun{row, column, end};
            }
            column = end;
        }
    }
    return first;
}

TerminalPosition tracked_cursor(const std::optional<CellRun>& bar, const std::vector<PcCell>& after,
                                int columns, TerminalPosition cursor, bool cursor_visible,
                                TerminalPosition cursor_at_key) {
    // A visible cursor that moved since the key wins over the bar; a hidden one never does.
    if (cursor_visible && cursor != cursor_at_key) return cursor;
    if (!bar) return cursor;
    if (cursor_visible && cursor.row == bar->row) return cursor;
    // Skips leading blanks and punctuation; a bar without word characters gives its first cell.
    for (int column = bar->column; column < bar->end; ++column) {
        if (word_character(after[static_cast<size_t>(bar->row * columns + column)].character))
            return {bar->row, column};
    }
    return {bar->row, bar->column};
}

}  // namespace apps::bridge
