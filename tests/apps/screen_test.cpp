/*
 * Checks that a ScreenWriter makes a display show the wanted frame, and that it does so with few
 * calls. An Editor supplies frames and the text shift that goes with them, present turns both into
 * scrolls and cell writes, and DisplayModel carries those calls out on cells of its own. The tests
 * then compare these cells with the frame, or look through the recorded calls. Since the writer
 * sends just what changed, clear must come first to bring the display to a known state, and each
 * frame builds on the one before it.
 */
#include "apps/edit/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/edit/editor.h"
#include "apps/edit/keys.h"

namespace apps::edit {
namespace {

// A display that does what the video BIOS would with each call, and keeps
// the calls.
class DisplayModel : public VideoOutput {
  public:
    // The cursor position at the time of the call, which is where the run starts, and its length
    // in cells.
    struct Write {
        int row, column, count;
    };

    DisplayModel() {
        // Leftovers of whatever ran before EDIT.
        for (Row& row : cells) row.fill(Cell{'#', 0x1F});
    }

    void set_cursor(int row, int column) override {
        cursor_row = row;
        cursor_column = column;
        ++cursor_moves;
    }
    // Like the BIOS call, this leaves the cursor where it was, so the writer has to place it
    // itself for the next run. A run that passes column 79 goes on in the next row, because the
    // index counts through the whole screen.
    void write(Cell cell, int count) override {
        writes.push_back({cursor_row, cursor_column, count});
        int at = cursor_row * kScreenColumns + cursor_column;
        for (int n = 0; n < count; ++n, ++at)
            cells[static_cast<size_t>(at / kScreenColumns)]
                 [static_cast<size_t>(at % kScreenColumns)] = cell;
    }
    // Positive lines move the text up, negative ones move it down. As in the BIOS, 0 blanks the
    // whole window, and a distance of the window's height or more comes to the same thing.
    void scroll(int top, int bottom, int lines, uint8_t attribute) override {
        scrolls.push_back(lines);
        Cell blank{' ', attribute};
        int height = bottom - top + 1;
        if (lines == 0 || lines >= height || -lines >= height) {
            for (int row = top; row <= bottom; ++row) cells[static_cast<size_t>(row)].fill(blank);
            return;
        }
        if (lines > 0) {
            // Runs downward because each row is copied from one below it, which must still be
            // unchanged when it is read. Rows with no source get a placeholder that the next loop
            // blanks.
            for (int row = top; row <= bottom; ++row)
                cells[static_cast<size_t>(row)] =
                    row + lines <= bottom ? cells[static_cast<size_t>(row + lines)] : Row{};
            for (int row = bottom - lines + 1; row <= bottom; ++row)
                cells[static_cast<size_t>(row)].fill(blank);
        } else {
            // Moving down copies from above, so the order is turned round. From the top, the first
            // row would be copied over and over into the rest.
            for (int row = bottom; row >= top; --row)
                cells[static_cast<size_t>(row)] =
                    row + lines >= top ? cells[static_cast<size_t>(row + lines)] : Row{};
            // With lines = -1 and top = 0 the limit is 0 + 1, so just row 0 is blanked.
            for (int row = top; row < top - lines; ++row)
                cells[static_cast<size_t>(row)].fill(blank);
        }
    }

    // Drops the records but keeps the cells and the cursor, so a test can count the calls of one
    // step while the display still holds what earlier steps drew.
    void forget_calls() {
        writes.clear();
        scrolls.clear();
        cursor_moves = 0;
    }

    std::array<Row, kScreenRows> cells{};
    // Off the screen, so a writer that does not place the cursor fails the comparison.
    int cursor_row = -1, cursor_column = -1;
    std::vector<Write> writes;
    std::vector<int> scrolls;
    int cursor_moves = 0;
};

std::vector<std::string> numbered_lines(int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) lines.push_back("line " + std::to_string(n) + " of the text");
    return lines;
}

// Compares whole rows, the status line included, and the cursor. A stray or a missing write
// anywhere on the screen shows up, with its row named by the trace.
void expect_shows(const DisplayModel& display, const Frame& frame) {
    for (int row = 0; row < kScreenRows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_TRUE(display.cells[static_cast<size_t>(row)] ==
                    frame.rows[static_cast<size_t>(row)]);
    }
    EXPECT_EQ(display.cursor_row, frame.cursor_row);
    EXPECT_EQ(display.cursor_column, frame.cursor_column);
}

TEST(ScreenWriter, ClearBlanksTheDisplayAndHomesTheCursor) {
    DisplayModel display;
    ScreenWriter writer(display);
    writer.clear();
    // The display starts full of '#', so equality with an empty frame means each cell was really
    // blanked.
    expect_shows(display, Frame{});
}

// Whatever the keys do, the display ends up as the editor's frame: the
// scrolls and the cell writes together draw exactly the wanted screen.
TEST(ScreenWriter, DisplayFollowsTheEditorThroughEveryKey) {
    // Longer than the 80 columns, so End on this line makes the view scroll sideways, where a
    // vertical scroll cannot help.
    std::string long_line(130, 'x');
    std::vector<std::string> lines = numbered_lines(60);
    // Index 30 is where the 30 Downs below bring the cursor, so End acts on the long line.
    lines[30] = long_line;
    Editor editor("T.TXT", TextBuffer(lines));
    DisplayModel display;
    ScreenWriter writer(display);
    writer.clear();

    std::vector<pc::KeyWord> keys;
    for (int n = 0; n < 30; ++n) keys.push_back(kKeyDown);
    keys.push_back(kKeyEnd);
    keys.push_back(pc::key_word(0x1E, 'a'));
    keys.push_back(kKeyDown);
    keys.push_back(pc::key_word(0x1C, kCharEnter));
    keys.push_back(kKeyPageDown);
    keys.push_back(kKeyPageUp);
    keys.push_back(kKeyCtrlHome);
    keys.push_back(kKeyCtrlEnd);
    // From the bottom row the first 23 Ups cross the screen, and the other 7 scroll the view back
    // one line each.
    for (int n = 0; n < 30; ++n) keys.push_back(kKeyUp);
    keys.push_back(pc::key_word(0x0E, kCharBackspace));
    keys.push_back(kKeyHome);
    // Home has put the cursor at column 0, so there is no character before it on its own line.
    keys.push_back(pc::key_word(0x0E, kCharBackspace));
    keys.push_back(kKeyDelete);

    writer.present(editor.frame(), editor.take_text_shift());
    expect_shows(display, editor.frame());
    for (size_t n = 0; n < keys.size(); ++n) {
        SCOPED_TRACE("after key " + std::to_string(n));
        editor.handle_key(keys[n]);
        // The shift belongs to the frame taken with it. Presenting after each key hands every
        // shift over once, so a wrong scroll is caught at the key that caused it.
        writer.present(editor.frame(), editor.take_text_shift());
        expect_shows(display, editor.frame());
    }
}

TEST(ScreenWriter, TypingRewritesOnlyWhatMoved) {
    Editor editor("T.TXT", TextBuffer({"hello world", "second"}));
    DisplayModel display;
    ScreenWriter writer(display);
    writer.clear();
    writer.present(editor.frame(), editor.take_text_shift());

    // At the end of a line: the new character, and the column in the status line.
    editor.handle_key(kKeyEnd);
    // End's own changes are presented before the records are dropped, so they do not count as part
    // of typing.
    writer.present(editor.frame(), editor.take_text_shift());
    display.forget_calls();
    editor.handle_key(pc::key_word(0x02, '!'));
    writer.present(editor.frame(), editor.take_text_shift());
    ASSERT_FALSE(display.writes.empty());
    EXPECT_EQ(display.writes[0].row, 0);
    // "hello world" is 11 characters long, so the new one lands at column 11. The status line goes
    // from Col 12 to Col 13.
    EXPECT_EQ(display.writes[0].column, 11);
    EXPECT_EQ(display.writes[0].count, 1);
    for (size_t n = 1; n < display.writes.size(); ++n) EXPECT_EQ(display.writes[n].row, kStatusRow);
    EXPECT_TRUE(display.scrolls.empty());
    expect_shows(display, editor.frame());

    // A cursor move changes no text cell, and nothing is written twice.
    display.forget_calls();
    editor.handle_key(kKeyLeft);
    writer.present(editor.frame(), editor.take_text_shift());
    for (const DisplayModel::Write& write : display.writes) EXPECT_EQ(write.row, kStatusRow);
    display.forget_calls();
    writer.present(editor.frame(), editor.take_text_shift());
    // The same frame again costs no call at all, neither a write nor a cursor move.
    EXPECT_TRUE(display.writes.empty());
    EXPECT_EQ(display.cursor_moves, 0);
}

TEST(ScreenWriter, ScrollingAtTheBottomIsOneBiosScrollAndOneNewRow) {
    Editor editor("T.TXT", TextBuffer(numbered_lines(40)));
    DisplayModel display;
    ScreenWriter writer(display);
    writer.clear();
    // Brings the cursor to row 23 with the view still at the top, so the next Down is the first to
    // scroll.
    for (int n = 0; n < 23; ++n) editor.handle_key(kKeyDown);
    writer.present(editor.frame(), editor.take_text_shift());

    display.forget_calls();
    editor.handle_key(kKeyDown);
    writer.present(editor.frame(), editor.take_text_shift());
    EXPECT_EQ(display.scrolls, std::vector<int>{1});
    // The scroll has already moved the other rows into place, so rewriting one of them would be
    // wasted work.
    for (const DisplayModel::Write& write : display.writes)
        EXPECT_TRUE(write.row == 23 || write.row == kStatusRow);
    expect_shows(display, editor.frame());

    // These 23 Ups cross the screen without scrolling; the one after them needs the line above the
    // view.
    for (int n = 0; n < 23; ++n) editor.handle_key(kKeyUp);
    writer.present(editor.frame(), editor.take_text_shift());
    display.forget_calls();
    editor.handle_key(kKeyUp);
    writer.present(editor.frame(), editor.take_text_shift());
    EXPECT_EQ(display.scrolls, std::vector<int>{-1});
    for (const DisplayModel::Write& write : display.writes)
        EXPECT_TRUE(write.row == 0 || write.row == kStatusRow);
    expect_shows(display, editor.frame());
}

TEST(ScreenWriter, RunsOfEqualCellsAreOneWrite) {
    DisplayModel display;
    ScreenWriter writer(display);
    writer.clear();
    Frame frame;
    // Columns 10 to 29 hold 20 equal cells. The bar at 30 has the same attribute but another
    // character, so it must start a second write.
    for (int column = 10; column < 30; ++column)
        frame.rows[3][static_cast<size_t>(column)] = Cell{'-', 0x07};
    frame.rows[3][30] = Cell{'|', 0x07};
    frame.cursor_row = 3;
    frame.cursor_column = 31;
    display.forget_calls();
    writer.present(frame, 0);
    ASSERT_EQ(display.writes.size(), 2u);
    EXPECT_EQ(display.writes[0].column, 10);
    EXPECT_EQ(display.writes[0].count, 20);
    EXPECT_EQ(display.writes[1].column, 30);
    EXPECT_EQ(display.writes[1].count, 1);
    expect_shows(display, frame);
}

}  // namespace
}  // namespace apps::edit
