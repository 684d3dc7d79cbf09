#include "apps/bridge/highlight_tracker.h"

namespace apps::bridge {

namespace {

constexpr uint8_t background(PcCell cell) {
    return cell.attribute & 0x70;
}

}  // namespace

std::optional<TerminalPosition> moved_highlight(const std::vector<PcCell>& before,
                                                const std::vector<PcCell>& after, int rows,
                                                int columns) {
    auto at = [&](const std::vector<PcCell>& screen, int row, int column) {
        return screen[static_cast<size_t>(row * columns + column)];
    };
    auto changed = [&](int row, int column) {
        return background(at(before, row, column)) != background(at(after, row, column));
    };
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
            auto differs = [&](int r, int c) {
                if (r < 0 || r >= rows || c < 0 || c >= columns) return true;
                return background(at(after, r, c)) != bar;
            };
            if (differs(row, column - 1) && differs(row, end) && differs(row - 1, column) &&
                differs(row + 1, column))
                return TerminalPosition{row, column};
            column = end;
        }
    }
    return std::nullopt;
}

TerminalPosition tracked_cursor(const std::vector<PcCell>& before, const std::vector<PcCell>& after,
                                int rows, int columns, TerminalPosition cursor,
                                bool cursor_visible, TerminalPosition cursor_at_key) {
    if (cursor_visible && cursor != cursor_at_key) return cursor;
    std::optional<TerminalPosition> bar = moved_highlight(before, after, rows, columns);
    if (!bar) return cursor;
    if (cursor_visible && cursor.row == bar->row) return cursor;
    return *bar;
}

}  // namespace apps::bridge
