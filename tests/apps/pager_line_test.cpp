// Finding the line a pager scrolled in, from what real programs write to
// the terminal for Up and Down.

#include "apps/bridge/pager_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace apps::bridge {
namespace {

// A screen of text lines with the cursor on row `cursor_row` (from 1), as
// a terminal escape sequence.
std::string page(int cursor_row) {
    std::string text = "\x1b[H\x1b[2J";
    for (int line = 1; line <= 24; ++line) text += "line " + std::to_string(line) + "\r\n";
    text += ":";
    return text + "\x1b[" + std::to_string(cursor_row) + ";2H";
}

TEST(LineScrolledIn, IsTheLineAPagerBroughtInBesideItsStatusLine) {
    struct Case {
        const char* what;
        int cursor_row;  // from 1, before the key
        std::string answer;
        std::optional<int> line;
    };
    const Case cases[] = {
        {"less, Down: the line written on the status row, then scrolled up", 25,
         "\r\x1b[Kline 25\r\n:\x1b[K", 23},
        {"less, Up: a line inserted at the top", 25,
         "\r\x1b[K\x1b[H\x1bMline 0\r\n\x1b[25;1H\r\x1b[K:\x1b[K", 0},
        {"a pager scrolling a region above its status line", 25,
         "\x1b[1;24r\x1b[24;1H\nline 25\x1b[r\x1b[25;2H", 23},
        {"two Downs at once: the last line that came in", 25,
         "\r\x1b[Kline 25\r\n\x1b[Kline 26\r\n:\x1b[K", 23},
        {"an editor at its window's foot: its cursor is on the new line", 24,
         "\x1b[1;24r\x1b[24;1H\nline 25\x1b[r\x1b[24;1H", std::nullopt},
        {"a page down: the whole screen redrawn", 25, page(25), std::nullopt},
        {"nothing moved: the end of the text", 25, "\a", std::nullopt},
        {"a bar moved, no line scrolled", 25, "\x1b[3;1H\x1b[7mline 3\x1b[m\x1b[25;2H",
         std::nullopt},
    };
    for (const Case& c : cases) {
        TerminalScreen terminal(25, 80);
        terminal.feed(page(c.cursor_row));
        terminal.take_scrolls();
        terminal.take_writes();
        terminal.feed(c.answer);
        const std::vector<TerminalScroll> scrolls = terminal.take_scrolls();
        EXPECT_EQ(line_scrolled_in(scrolls, terminal.take_writes(), terminal.cursor().row, 25, 80),
                  c.line)
            << c.what;
    }
}

}  // namespace
}  // namespace apps::bridge
