// Finding a menu's bar after a key, on small screens drawn as rows of
// colour letters.

#include "apps/bridge/highlight_tracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace apps::bridge {
namespace {

// One letter a cell: its attribute.
uint8_t attribute(char letter) {
    // The high digit is the background and the low digit the foreground, so 'b' and 'r' differ
    // only in foreground (0x1F, 0x14), as do '.' and 'k' (0x70, 0x74). The default takes the
    // blanks that fill the unused rows.
    switch (letter) {
        case '.': return 0x70;  // black on white: a list
        case 'b': return 0x1F;  // white on blue: a bar
        case 'r': return 0x14;  // red on blue: the bar's hot key
        case 'w': return 0x17;  // grey on blue: a panel
        case 'c': return 0x30;  // black on cyan: a panel's bar
        case 'R': return 0x4F;  // white on red: a button
        case 'k': return 0x74;  // red on white: a list's hot key
        default: return 0x07;   // grey on black
    }
}

// Joins the rows end to end without keeping their width, so every row must be as long as the
// column count the test passes: with 10 columns, row 3 column 1 is cell 31. Each character is 'x',
// so two screens differ in attributes alone until a test writes its own text.
std::vector<PcCell> screen(const std::vector<std::string>& rows) {
    std::vector<PcCell> cells;
    for (const std::string& row : rows)
        for (char letter : row) cells.push_back({'x', attribute(letter)});
    return cells;
}

struct Case {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;
    // Row, first column and the column after the last: " rbbbbbb. " on row 3 is {3, 1, 8}, with
    // the hot key's cell counted in. Empty means no bar may be reported.
    std::optional<CellRun> bar;
};

TEST(MovedHighlight, FindsTheRunThatTookAColourOfItsOwn) {
    // A changed background is not enough. In the first case row 2 changes too, but to the grey of
    // the row above it, so only row 3 counts. In the list-to-button case row 1 comes first and
    // stands out, yet was already highlighted before the key, so row 3 is expected.
    const std::vector<Case> cases = {
        {"bar down a list",
         {"          ", " ........ ", " rbbbbbb. ", " ........ ", "          "},
         {"          ", " ........ ", " k....... ", " rbbbbbb. ", "          "},
         CellRun{3, 1, 8}},
        {"bar up a list, the row left redrawn after it",
         {"          ", " ........ ", " ........ ", " rbbbbbb. ", "          "},
         {"          ", " ........ ", " rbbbbbb. ", " ........ ", "          "},
         CellRun{2, 1, 8}},
        {"bar down a panel to its last row",
         {"wwwwwwwwww", "wccccccccw", "wwwwwwwwww", "wwwwwwwwww", "          "},
         {"wwwwwwwwww", "wwwwwwwwww", "wwwwwwwwww", "wccccccccw", "          "},
         CellRun{3, 1, 9}},
        {"focus to the second button of a row",
         {"..........", "..........", "..RRR.....", "..........", "          "},
         {"..........", "..........", "......RRR.", "..........", "          "},
         CellRun{2, 6, 9}},
        {"only the hot key's colour changed",
         {"          ", " ........ ", " ........ ", " ........ ", "          "},
         {"          ", " ........ ", " k....... ", " ........ ", "          "},
         std::nullopt},
        {"only the bar left, none landed",
         {"          ", " ........ ", " bbbbbbbb ", " ........ ", "          "},
         {"          ", " ........ ", " ........ ", " ........ ", "          "},
         std::nullopt},
        {"a block recoloured: the run's colour is the row's below",
         {"          ", "          ", "          ", "          ", "          "},
         {"          ", "          ", "  bbbbbb  ", "  bbbbbb  ", "          "},
         std::nullopt},
        {"focus from a list to a button: the button, not the list's bar left in another colour",
         {"..........", ".RRRR.....", "..........", "..........", ".........."},
         {"..........", ".bbbb.....", "..........", "..RRR.....", ".........."},
         CellRun{3, 2, 5}},
        {"two runs: the first in reading order",
         {"..........", "..........", "..........", "..........", ".........."},
         {"..........", "..........", "..bbb.bbbb", "..........", ".........."},
         CellRun{2, 2, 5}},
        {"nothing changed",
         {"          ", " ........ ", " rbbbbbb. ", " ........ ", "          "},
         {"          ", " ........ ", " rbbbbbb. ", " ........ ", "          "},
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Five rows of ten columns, the size of every screen above.
        std::optional<CellRun> bar =
            moved_highlight(screen(c.before), screen(c.after), 5, 10);
        EXPECT_EQ(bar, c.bar) << c.what;
    }
}

TEST(TrackedCursor, TheProgramsOwnMoveWinsElseTheBarsFirstWord) {
    const std::vector<PcCell> before =
        screen({"          ", " ........ ", " rbbbbbb. ", " ........ ", "          "});
    const std::vector<PcCell> after =
        screen({"          ", " ........ ", " ........ ", " rbbbbbb. ", "          "});
    // A focused button, brackets and blanks around its label.
    std::vector<PcCell> button_row = after;
    // Seven characters, exactly the bar's columns 1 to 7: the bracket falls on column 1, a blank
    // on 2 and the 'N' on 3, hence the expected {3, 3}.
    const std::string label = "< No  >";
    for (size_t i = 0; i < label.size(); ++i)
        button_row[3 * 10 + 1 + i].character = static_cast<uint8_t>(label[i]);
    std::vector<PcCell> no_word = after;
    // Stops at the bar's end. The 'x' left in column 8 is a letter just outside the bar, which the
    // search for a word must not reach.
    for (int column = 1; column < 8; ++column) no_word[3 * 10 + column].character = '.';

    const CellRun bar{3, 1, 8};
    // On row 4, off the bar's row, so a cursor resting here does not count as following the bar.
    const TerminalPosition button{4, 5};
    struct Move {
        const char* what;
        std::optional<CellRun> bar;
        // A reference, so the screens named in the table must outlive it.
        const std::vector<PcCell>& now;
        TerminalPosition cursor;
        bool visible;
        // Where the cursor stood when the key went in. A visible cursor that differs from it was
        // moved by the program and wins; {3, 8} is unchanged but stays, being on the bar's row
        // though past its last column.
        TerminalPosition at_key;
        TerminalPosition expected;
    };
    const std::vector<Move> moves = {
        {"hidden cursor parked on the buttons", bar, after, button, false, button, {3, 1}},
        {"shown cursor parked on the buttons", bar, after, button, true, button, {3, 1}},
        {"hidden cursor moved elsewhere", bar, after, {0, 0}, false, button, {3, 1}},
        {"shown cursor moved by the program", bar, after, {1, 3}, true, button, {1, 3}},
        {"shown cursor already on the bar's row", bar, after, {3, 8}, true, {3, 8}, {3, 8}},
        {"no bar", std::nullopt, after, button, false, button, button},
        {"a bracket before the label: on the label", bar, button_row, button, false, button, {3, 3}},
        {"no word in the bar (\"..\"): its start", bar, no_word, button, false, button, {3, 1}},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(tracked_cursor(m.bar, m.now, 10, m.cursor, m.visible, m.at_key), m.expected)
            << m.what;
    }
    // Ties the hand-written bar to what the finder reports for the same two screens.
    EXPECT_EQ(moved_highlight(before, after, 5, 10), bar);
}

}  // namespace
}  // namespace apps::bridge
