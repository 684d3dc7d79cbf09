#pragma once
// Where a menu's bar landed after a key. Full-screen programs often hide
// their cursor or park it on a status line, a button row or a prompt,
// and show the item chosen only by its colours: a run of cells whose
// background changed to one that none of its neighbours have. The bridge
// puts the PC's cursor on that run, so that a screen reader following the
// cursor reads the item landed on, and has the run heard first.

#include <optional>
#include <vector>

#include "apps/bridge/screen_mirror.h"
#include "apps/bridge/terminal_screen.h"

namespace apps::bridge {

// `before` and `after` hold rows x columns cells, row by row: the screen
// when the key was typed and now. The first run of cells in reading order
// whose background changed, all to one background that the cells just
// left and right of it and those above and below its first cell do not
// have, and that another changed cell had before (the bar's colour moved
// there: a list's bar that keeps another colour when the focus goes to a
// button is passed over); failing that, the first such run of any colour;
// none when no run is such.
std::optional<CellRun> moved_highlight(const std::vector<PcCell>& before,
                                       const std::vector<PcCell>& after, int rows, int columns);

// Where the PC's cursor goes after a key: the program's own cursor when it
// shows it and has moved it since the key (`cursor_at_key`), or when it
// shows it on the bar's row; else on the bar, when there is one: at its
// first word (a letter or digit, so that reading a word there names the
// item and not a bracket around it), or its start when it has none.
TerminalPosition tracked_cursor(const std::optional<CellRun>& bar, const std::vector<PcCell>& after,
                                int columns, TerminalPosition cursor, bool cursor_visible,
                                TerminalPosition cursor_at_key);

}  // namespace apps::bridge
