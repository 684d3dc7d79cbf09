// The terminal's history of lines scrolled off its top, and the keys that
// page through it.

#include "apps/bridge/scrollback_review.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/bridge/terminal_screen.h"

namespace apps::bridge {
namespace {

std::string history_line(const TerminalScreen& terminal, int line) {
    std::string text;
    for (int column = 0; column < terminal.columns(); ++column)
        text += static_cast<char>(terminal.history_cell(line, column).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TerminalHistory, KeepsTheMainScreensLinesScrolledOffItsTopOnly) {
    TerminalScreen terminal(5, 10);
    std::string lines;
    for (int n = 1; n <= 12; ++n) lines += std::to_string(n) + (n < 12 ? "\r\n" : "");
    terminal.feed(lines);
    // 12 lines on 5 rows: 1 to 7 went over the top, 8 to 12 are on the screen.
    ASSERT_EQ(terminal.history_lines(), 7);
    EXPECT_EQ(history_line(terminal, 0), "1");
    EXPECT_EQ(history_line(terminal, 6), "7");
    // A full-screen program's alternate screen adds nothing.
    terminal.feed("\x1b[?1049h\x1b[H");
    for (int n = 0; n < 8; ++n) terminal.feed("alt\r\n");
    EXPECT_EQ(terminal.history_lines(), 7);
}

TEST(TerminalHistory, KeepsColouredBlanksAndTheLastLinesWhenFull) {
    TerminalScreen terminal(3, 10);
    // A reverse blank ends the first line; a full-width line comes before
    // many short ones, whose history slots are reused once it is full.
    terminal.feed("ab\x1b[7m \x1b[0m\r\n0123456789\r\n\r\n\r\n");
    ASSERT_EQ(terminal.history_lines(), 2);
    EXPECT_TRUE(terminal.history_cell(0, 2).reverse);
    EXPECT_EQ(terminal.history_cell(0, 3), TerminalCell{});
    EXPECT_EQ(history_line(terminal, 1), "0123456789");
    std::string lines;
    for (int n = 0; n < TerminalScreen::kHistoryLines + 5; ++n)
        lines.append(std::to_string(n % 10)).append("\r\n");
    terminal.feed(lines);
    ASSERT_EQ(terminal.history_lines(), TerminalScreen::kHistoryLines);
    const int last = TerminalScreen::kHistoryLines - 1;
    // The last line over the top is the third from the end of what was fed;
    // the blank lines and the full one went out of the history before it.
    EXPECT_EQ(history_line(terminal, last),
              std::to_string((TerminalScreen::kHistoryLines + 2) % 10));
    for (int line = 0; line <= last; ++line)
        ASSERT_EQ(history_line(terminal, line).size(), 1u) << "line " << line;
}

TEST(ScrollbackReview, PagesOlderAndNewerAndAnyOtherKeyReturnsToTheLiveScreen) {
    constexpr pc::KeyWord kCtrlPageUp = 0x8400, kGreyCtrlPageUp = 0x84E0, kCtrlPageDown = 0x7600,
                          kPageUp = 0x4900, kLetter = 0x1E61;
    struct Step {
        pc::KeyWord key;
        bool taken;
        int lines_back;
    };
    // 23 lines of history above a screen of 10 rows.
    const std::vector<Step> steps = {
        {kLetter, false, 0},     {kPageUp, false, 0},         {kCtrlPageDown, true, 0},
        {kCtrlPageUp, true, 10}, {kGreyCtrlPageUp, true, 20}, {kCtrlPageUp, true, 23},
        {kCtrlPageUp, true, 23}, {kCtrlPageDown, true, 13},   {kPageUp, true, 0},
        {kLetter, false, 0},     {kCtrlPageUp, true, 10},     {kCtrlPageDown, true, 0},
        {kLetter, false, 0},
    };
    ScrollbackReview review;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(review.take(steps[i].key, 23, 10), steps[i].taken) << "step " << i;
        EXPECT_EQ(review.lines_back(), steps[i].lines_back) << "step " << i;
        EXPECT_EQ(review.active(), steps[i].lines_back > 0) << "step " << i;
    }
}

TEST(ScrollbackReview, RowsShowTheHistoryThenTheLiveScreen) {
    ScrollbackReview review;
    review.take(0x8400, 23, 10);  // 10 lines back
    EXPECT_EQ(review.line_in_row(0, 23), 13);
    EXPECT_EQ(review.line_in_row(9, 23), 22);
    review.take(0x8400, 5, 10);  // only 5 lines of history: back 5
    EXPECT_EQ(review.line_in_row(0, 5), 0);
    EXPECT_EQ(review.line_in_row(5, 5), 5);  // the live screen's top row
}

}  // namespace
}  // namespace apps::bridge
