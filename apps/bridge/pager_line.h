#pragma once
// Where the line a pager scrolled in is. After Up or Down a pager (less,
// man, git's log) moves its text a line and keeps its cursor on its status
// line at the foot of the screen, so a screen reader reading the cursor's
// line after the key would say the status line again and not the line
// that came in. The bridge puts the PC's cursor on that line instead.

#include <optional>
#include <vector>

#include "apps/bridge/terminal_screen.h"

namespace apps::bridge {

// `scrolls` and `writes` are what the program did since the last look,
// with its cursor on `cursor_row` of a screen of `rows` x `columns`. The
// row of the line that came in: after a move of one band down, the band's
// top row; after a move up, the lowest row above the cursor's that the
// program wrote (less writes its new line on the status line's row and
// then scrolls it up). None unless the cursor is on the screen's last row
// and one band moved by less than its height; none when the screen was
// erased or put back.
std::optional<int> line_scrolled_in(const std::vector<TerminalScroll>& scrolls,
                                    const TerminalWrites& writes, int cursor_row, int rows,
                                    int columns);

}  // namespace apps::bridge
