/*
 * Exercises a text held as lines with a cursor: edits, moves by character, word and line, and the
 * limits on where the cursor may stand. Edits and single word moves run from tables: a row gives
 * the lines and the cursor, buffer_at builds the buffer, one action runs and the outcome is
 * compared. The other tests mostly drive one buffer through a sequence, so a check there depends
 * on the moves before it. A position is {line, column}, both from 0, and the column may equal the
 * line's length, the place after its last character.
 */
#include "apps/edit/text_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace apps::edit {
namespace {

using Lines = std::vector<std::string>;

// Takes the lines by value, so a table row stays intact for the comparison afterwards. set_cursor
// limits the position to the text, so a row with a cursor outside its lines would quietly start
// somewhere else.
TextBuffer buffer_at(Lines lines, Position cursor) {
    TextBuffer text(std::move(lines));
    text.set_cursor(cursor);
    return text;
}

// One row of the edit table. modified is false just in the two rows where the edit finds nothing
// to delete: backspace at the start of the text and del at its end.
struct EditCase {
    const char* name;
    Lines before;
    Position cursor;
    std::function<void(TextBuffer&)> edit;
    Lines after;
    Position cursor_after;
    bool modified;
};

TEST(TextBuffer, EditsSplitAndJoinLines) {
    using Edit = std::function<void(TextBuffer&)>;
    const Edit enter = [](TextBuffer& t) { t.split_line(); };
    const Edit backspace = [](TextBuffer& t) { t.backspace(); };
    const Edit del = [](TextBuffer& t) { t.delete_forward(); };
    // Stops lie every 8 columns and the buffer gets blanks, not a tab character. At column 3 five
    // blanks lead to 8; at column 8, already a stop, eight blanks lead to 16.
    const Edit tab = [](TextBuffer& t) { t.insert_tab(); };
    const Edit type_l = [](TextBuffer& t) { t.insert('l'); };
    // Two edits that cancel out. At {0, 6} the split gives "hello " and "world" with the cursor at
    // {1, 0}; backspace there joins them again and puts the cursor at 6, the length of the first
    // part. modified stays true: it tells that an edit happened, not that the text differs.
    const Edit enter_backspace = [](TextBuffer& t) {
        t.split_line();
        t.backspace();
    };
    // clang-format off
    const std::vector<EditCase> cases = {
        {"insert in the middle", {"helo"}, {0, 3}, type_l, {"hello"}, {0, 4}, true},
        {"insert at the end", {"hel"}, {0, 3}, type_l, {"hell"}, {0, 4}, true},
        {"enter splits", {"hello world"}, {0, 5}, enter, {"hello", " world"}, {1, 0}, true},
        {"enter at the end opens a line", {"a", "b"}, {0, 1}, enter, {"a", "", "b"}, {1, 0}, true},
        {"enter at column 0", {"a"}, {0, 0}, enter, {"", "a"}, {1, 0}, true},
        {"backspace deletes before", {"abc"}, {0, 2}, backspace, {"ac"}, {0, 1}, true},
        {"backspace at column 0 joins", {"one", "two", "x"}, {1, 0}, backspace, {"onetwo", "x"},
         {0, 3}, true},
        {"backspace at the start of the text", {"one"}, {0, 0}, backspace, {"one"}, {0, 0}, false},
        {"del deletes under the cursor", {"abc"}, {0, 1}, del, {"ac"}, {0, 1}, true},
        {"del at the end of a line joins", {"one", "two"}, {0, 3}, del, {"onetwo"}, {0, 3}, true},
        {"del at the end of the text", {"one", ""}, {1, 0}, del, {"one", ""}, {1, 0}, false},
        {"split, join", {"hello world"}, {0, 6}, enter_backspace, {"hello world"}, {0, 6}, true},
        {"tab fills to the next stop", {"abc"}, {0, 3}, tab, {"abc     "}, {0, 8}, true},
        {"tab on a stop fills a whole stop", {"12345678x"}, {0, 8}, tab, {"12345678        x"},
         {0, 16}, true},
    };
    // clang-format on
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextBuffer text = buffer_at(c.before, c.cursor);
        c.edit(text);
        EXPECT_EQ(text.lines(), c.after);
        EXPECT_EQ(text.cursor(), c.cursor_after);
        EXPECT_EQ(text.modified(), c.modified);
    }
}

struct MoveCase {
    const char* name;
    Lines lines;
    Position from;
    Position to;
};

// A word is a run of characters other than blanks, and a line end separates words as a blank does.
// The move leaves the rest of the current word, then skips blanks: from column 5, inside "two", it
// stops at 8. When no word follows, the cursor goes to the end of the text, even if that is behind
// trailing blanks.
TEST(TextBuffer, CtrlRightGoesToTheNextWordStart) {
    const std::vector<MoveCase> cases = {
        {"from a word's start", {"one two three"}, {0, 0}, {0, 4}},
        {"from inside a word", {"one two three"}, {0, 5}, {0, 8}},
        {"from the blanks between", {"one   two"}, {0, 4}, {0, 6}},
        {"punctuation belongs to the word", {"a,b c"}, {0, 0}, {0, 4}},
        {"over the line end", {"one", "  two"}, {0, 1}, {1, 2}},
        {"over empty and blank lines", {"one", "", "   ", "two"}, {0, 0}, {3, 0}},
        {"past the last word: the end of the text", {"one two", "  "}, {0, 4}, {1, 2}},
        {"at the end of the text it stays", {"one"}, {0, 3}, {0, 3}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextBuffer text = buffer_at(c.lines, c.from);
        text.word_right();
        EXPECT_EQ(text.cursor(), c.to);
    }
}

// The mirror of the move right, with one difference: from inside a word it stops at that word's
// own start (6 to 4), and just from a start does it go on to the word before (8 to 4). Blanks
// before the first word lead to {0, 0}.
TEST(TextBuffer, CtrlLeftGoesToThePreviousWordStart) {
    const std::vector<MoveCase> cases = {
        {"from a word's start", {"one two three"}, {0, 8}, {0, 4}},
        {"from inside a word: its own start", {"one two three"}, {0, 6}, {0, 4}},
        {"from the end of a line", {"one two"}, {0, 7}, {0, 4}},
        {"from the blanks after a word", {"one two   x"}, {0, 9}, {0, 4}},
        {"over the line start", {"one two", "three"}, {1, 0}, {0, 4}},
        {"over empty and blank lines", {"one", "", "  ", "two"}, {3, 0}, {0, 0}},
        {"before the first word: the start of the text", {"  one"}, {0, 2}, {0, 0}},
        {"at the start it stays", {"one"}, {0, 0}, {0, 0}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextBuffer text = buffer_at(c.lines, c.from);
        text.word_left();
        EXPECT_EQ(text.cursor(), c.to);
    }
}

TEST(TextBuffer, WordMovesVisitEveryWordBothWays) {
    TextBuffer text({"alpha beta", "", "  gamma,  delta", "epsilon"});
    std::vector<Position> stops = {{0, 0}, {0, 6}, {2, 2}, {2, 10}, {3, 0}};
    for (size_t n = 1; n < stops.size(); ++n) {
        text.word_right();
        EXPECT_EQ(text.cursor(), stops[n]);
    }
    // No word starts after "epsilon", so the move ends behind its seven letters. This also makes
    // the first move left below land on the last stop, {3, 0}.
    text.word_right();
    EXPECT_EQ(text.cursor(), (Position{3, 7}));
    // The index is unsigned, so it is tested before it is lowered: the body sees 4 down to 0 and
    // the loop ends without using a wrapped index.
    for (size_t n = stops.size(); n-- > 0;) {
        text.word_left();
        EXPECT_EQ(text.cursor(), stops[n]);
    }
}

// A line end counts as one step: from behind "ab" a single move right reaches column 0 of the next
// line, and a move left undoes it. At either end of the text the cursor stays.
TEST(TextBuffer, LeftAndRightCrossLineEnds) {
    TextBuffer text({"ab", "c"});
    text.set_cursor({0, 2});
    text.right();
    EXPECT_EQ(text.cursor(), (Position{1, 0}));
    text.left();
    EXPECT_EQ(text.cursor(), (Position{0, 2}));
    text.set_cursor({0, 0});
    text.left();
    EXPECT_EQ(text.cursor(), (Position{0, 0}));
    text.set_cursor({1, 1});
    text.right();
    EXPECT_EQ(text.cursor(), (Position{1, 1}));
}

// The wanted column is remembered apart from the cursor. From column 8 the cursor shows 2 on "ab"
// and 0 on the empty line, yet comes back to 8 on the last line, which is long enough.
TEST(TextBuffer, UpAndDownKeepTheColumnOverShortLines) {
    TextBuffer text({"a long line", "ab", "", "another long line"});
    text.set_cursor({0, 8});
    text.down();
    EXPECT_EQ(text.cursor(), (Position{1, 2}));
    text.down();
    EXPECT_EQ(text.cursor(), (Position{2, 0}));
    text.down();
    EXPECT_EQ(text.cursor(), (Position{3, 8}));
    text.down();  // the last line: stays
    EXPECT_EQ(text.cursor(), (Position{3, 8}));
    text.up();
    text.up();
    text.up();
    EXPECT_EQ(text.cursor(), (Position{0, 8}));

    // A horizontal move or an edit starts from where the cursor is.
    text.set_cursor({3, 8});
    // Two moves up bring the cursor to {1, 2} with 8 still remembered. The move left to {1, 1}
    // must replace that 8, so the next move up gives column 1.
    text.up();
    text.up();
    text.left();
    text.up();
    EXPECT_EQ(text.cursor(), (Position{0, 1}));
    text.set_cursor({3, 8});
    text.up();
    text.up();
    // The insertion makes "abx" and leaves the cursor at {1, 3}; 3 is now the column to keep.
    text.insert('x');
    text.up();
    EXPECT_EQ(text.cursor(), (Position{0, 3}));
}

TEST(TextBuffer, HomeEndAndTextEnds) {
    TextBuffer text({"one", "two three"});
    text.set_cursor({1, 4});
    text.end();
    EXPECT_EQ(text.cursor(), (Position{1, 9}));
    text.home();
    EXPECT_EQ(text.cursor(), (Position{1, 0}));
    text.text_start();
    EXPECT_EQ(text.cursor(), (Position{0, 0}));
    text.text_end();
    EXPECT_EQ(text.cursor(), (Position{1, 9}));
}

TEST(TextBuffer, CursorStaysInsideTheText) {
    TextBuffer text({"abc", "de"});
    text.set_cursor({5, 9});
    EXPECT_EQ(text.cursor(), (Position{1, 2}));
    text.set_cursor({-1, -4});
    EXPECT_EQ(text.cursor(), (Position{0, 0}));
    // A text has at least one line, if an empty one, so the cursor has somewhere to stand.
    EXPECT_EQ(TextBuffer(Lines{}).lines(), Lines{""});
}

}  // namespace
}  // namespace apps::edit
