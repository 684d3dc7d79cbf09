/*
 * Finds the row a pager's new line landed on by adding up the scrolls of one band and then taking
 * its top row or searching the written rows upwards, with nothing returned when the signs do not
 * fit.
 */
#include "apps/bridge/pager_line.h"

#include <algorithm>
#include <cstdlib>

namespace apps::bridge {

std::optional<int> line_scrolled_in(const std::vector<TerminalScroll>& scrolls,
                                    const TerminalWrites& writes, int cursor_row, int rows,
                                    int columns) {
    if (cursor_row != rows - 1 || scrolls.empty() || writes.cleared || writes.restored ||
        writes.cells.empty())
        return std::nullopt;
    const TerminalScroll& band = scrolls.front();
    int lines = 0;
    for (const TerminalScroll& scroll : scrolls) {
        if (scroll.top != band.top || scroll.bottom != band.bottom) return std::nullopt;
        lines += scroll.lines;
    }
    // Opposite moves cancel out to 0. A band of rows 0 to 22 may move 22 lines at most, so that
    // one old row stays.
    if (lines == 0 || std::abs(lines) > band.bottom - band.top) return std::nullopt;
    if (lines < 0) {
        if (band.top == cursor_row) return std::nullopt;
        return band.top;
    }
    // Starts above the cursor's row, so that a rewritten status line is not taken for the new
    // line.
    for (int row = std::min(band.bottom, cursor_row - 1); row >= band.top; --row)
        if (writes.row_written(row, columns)) return row;
    return std::nullopt;
}

}  // namespace apps::bridge
