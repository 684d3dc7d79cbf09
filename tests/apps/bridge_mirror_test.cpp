// The mirror's calls into the video BIOS, recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "apps/bridge/screen_mirror.h"

namespace apps::bridge {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Turns each video call into a line of text, so that a test can compare the calls, their arguments
// and their order with a plain list of strings.
class Recorder : public VideoCalls {
public:
    void set_cursor(int row, int column) override {
        calls.push_back("cursor " + std::to_string(row) + " " + std::to_string(column));
    }
    void write(PcCell cell, int count) override {
        char text[48];
        std::snprintf(text, sizeof text, "write %c %02X x%d", cell.character, cell.attribute,
                      count);
        calls.push_back(text);
    }
    // The fill attribute is left out of the text, so expectations name only the rows and the
    // distance.
    void scroll(int top, int bottom, int lines, uint8_t) override {
        calls.push_back("scroll " + std::to_string(top) + "-" + std::to_string(bottom) + " by " +
                        std::to_string(lines));
    }
    void show_cursor(bool visible) override {
        calls.push_back(visible ? "show cursor" : "hide cursor");
    }
    // Worded differently from write, so a test can tell a cell put at a given position from one
    // written at the cursor.
    void put(int row, int column, PcCell cell) override {
        char text[48];
        std::snprintf(text, sizeof text, "put %d %d %c %02X", row, column, cell.character,
                      cell.attribute);
        calls.push_back(text);
    }
    // The swap leaves the record empty, so each call returns only what came since the last one.
    // Tests also use it to drop the calls of their setup.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    std::vector<std::string> calls;
};

std::vector<PcCell> blank_screen() {
    return std::vector<PcCell>(kRows * kColumns);
}

// Cells are stored row after row, so row 2, column 5 is index 165. The index is not checked: the
// text must end within the screen, and text longer than its row goes on into the next.
void put(std::vector<PcCell>& screen, int row, int column, const std::string& text,
         uint8_t attribute = 0x07) {
    for (size_t i = 0; i < text.size(); ++i)
        screen[static_cast<size_t>(row * kColumns + column) + i] = {static_cast<uint8_t>(text[i]),
                                                                    attribute};
}

class MirrorTest : public ::testing::Test {
protected:
    // Clearing gives the mirror a known blank screen to compare with, and take() drops the calls
    // that made. The recorder is declared before the mirror because members are built in that
    // order and the mirror's constructor is handed it.
    MirrorTest() : mirror(video, kRows, kColumns) {
        mirror.clear();
        video.take();
    }
    Recorder video;
    ScreenMirror mirror;
};

TEST_F(MirrorTest, ChangedCellsAreWrittenInScreenOrderEachAtItsOwnCursor) {
    std::vector<PcCell> screen = blank_screen();
    put(screen, 2, 5, "hello", 0x1E);
    put(screen, 0, 79, "x");
    mirror.present(screen, {2, 10}, true, {});
    EXPECT_EQ(video.take(), (std::vector<std::string>{
                                "cursor 0 79",
                                "write x 07 x1",
                                "cursor 2 5",
                                "write h 1E x1",
                                "cursor 2 6",
                                "write e 1E x1",
                                "cursor 2 7",
                                "write l 1E x1",
                                "cursor 2 8",
                                "write l 1E x1",
                                "cursor 2 9",
                                "write o 1E x1",
                                "cursor 2 10",
                                "write   07 x1",
                                "show cursor",
                            }));

    // Nothing changed: nothing is written; the cursor is put where it belongs.
    mirror.present(screen, {2, 10}, true, {});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"cursor 2 10"}));

    // A change inside a word: the whole word, the letters that stayed too.
    put(screen, 2, 9, "!");
    mirror.present(screen, {3, 0}, false, {});
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back("cursor 2 " + std::to_string(5 + i));
        expected.push_back(std::string("write ") + "hell!"[i] + (i < 4 ? " 1E x1" : " 07 x1"));
    }
    // The blank after it ends the word.
    expected.push_back("cursor 2 10");
    expected.push_back("write   07 x1");
    expected.push_back("cursor 3 0");
    expected.push_back("hide cursor");
    EXPECT_EQ(video.take(), expected);
    EXPECT_EQ(mirror.shown(), screen);
}

TEST_F(MirrorTest, ARunOfBlanksIsOneWrite) {
    std::vector<PcCell> screen = blank_screen();
    put(screen, 4, 0, std::string(80, '-'));
    mirror.present(screen, {0, 0}, true, {});
    video.take();
    // Thirty blanks over dashes change columns 10 to 39. They are expected as one write with a
    // count of 30, unlike the letters of the test above.
    put(screen, 4, 10, std::string(30, ' '));
    mirror.present(screen, {0, 0}, true, {});
    EXPECT_EQ(video.take(),
              (std::vector<std::string>{"cursor 4 10", "write   07 x30", "cursor 0 0"}));
}

TEST_F(MirrorTest, ABandThatMovedIsScrolledAndOnlyTheNewLineWritten) {
    std::vector<PcCell> screen = blank_screen();
    for (int row = 0; row < kRows; ++row) put(screen, row, 0, "line " + std::to_string(row));
    mirror.present(screen, {24, 7}, true, {});
    video.take();

    std::vector<PcCell> moved = blank_screen();
    for (int row = 0; row < kRows; ++row) put(moved, row, 0, "line " + std::to_string(row + 2));
    mirror.present(moved, {24, 7}, true, {{0, 24, 1}, {0, 24, 1}});
    std::vector<std::string> calls = video.take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "scroll 0-24 by 2");
    // "line 25" and "line 26" on the blank rows that came in, whole: seven
    // cells each and the blank after them, where the cursor stays.
    EXPECT_EQ(calls.size(), 1u + 2 * 2 * 8) << "more than the two new lines were written";
    EXPECT_EQ(mirror.shown(), moved);

    // A move whose band was then redrawn from scratch is not worth a scroll.
    std::vector<PcCell> redrawn = blank_screen();
    for (int row = 0; row < kRows; ++row) put(redrawn, row, 0, std::string(80, '#'));
    mirror.present(redrawn, {0, 5}, true, {{0, 24, 1}});
    calls = video.take();
    EXPECT_NE(calls[0].substr(0, 6), "scroll");
    EXPECT_EQ(mirror.shown(), redrawn);
}

TEST_F(MirrorTest, ABarThatMovedIsWrittenFirstAndTheColoursItLeftArePutUnheard) {
    // Two buttons on a row; the focus goes from the first to the second,
    // and a status line below changes its text.
    std::vector<PcCell> screen = blank_screen();
    put(screen, 10, 2, "<Yes>", 0x1F);
    put(screen, 10, 9, "<No>", 0x70);
    put(screen, 11, 2, "one", 0x70);
    mirror.present(screen, {10, 3}, false, {});
    video.take();

    put(screen, 10, 2, "<Yes>", 0x70);
    put(screen, 10, 9, "<No>", 0x1F);
    put(screen, 11, 2, "two", 0x70);
    mirror.present(screen, {10, 10}, false, {}, CellRun{10, 9, 13});
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back("cursor 10 " + std::to_string(9 + i));
        expected.push_back(std::string("write ") + "<No> "[i] + (i < 4 ? " 1F x1" : " 07 x1"));
    }
    for (int i = 0; i < 5; ++i)
        expected.push_back("put 10 " + std::to_string(2 + i) + " " + "<Yes>"[i] + " 70");
    for (int i = 0; i < 4; ++i) {
        expected.push_back("cursor 11 " + std::to_string(2 + i));
        expected.push_back(std::string("write ") + "two "[i] + (i < 3 ? " 70 x1" : " 07 x1"));
    }
    expected.push_back("cursor 10 10");
    EXPECT_EQ(video.take(), expected);
    EXPECT_EQ(mirror.shown(), screen);

    // More output after the key: the bar, written already, is not again.
    put(screen, 11, 2, "six", 0x70);
    mirror.present(screen, {10, 10}, false, {}, CellRun{10, 9, 13});
    std::vector<std::string> calls = video.take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "cursor 11 2");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "write < 1F x1"), 0);

    // Without a bar every change is a video call, in screen order.
    put(screen, 10, 2, "<Yes>", 0x1F);
    put(screen, 10, 9, "<No>", 0x70);
    mirror.present(screen, {10, 3}, false, {});
    calls = video.take();
    ASSERT_EQ(calls.size(), 2u * 11 + 1);
    EXPECT_EQ(calls[1], "write < 1F x1");
    EXPECT_EQ(calls[19], "write > 70 x1");
}

// What a screen reader's video hook hears of the calls: the characters of
// each run of writes at consecutive columns of a row, one piece a run.
class Hearer : public VideoCalls {
public:
    void set_cursor(int row, int column) override {
        row_ = row;
        column_ = column;
    }
    void write(PcCell cell, int count) override {
        if (pieces.empty() || row_ != last_row_ || column_ != last_column_ + 1)
            pieces.emplace_back();
        pieces.back() += std::string(static_cast<size_t>(count), static_cast<char>(cell.character));
        last_row_ = row_;
        last_column_ = column_ + count - 1;
    }
    void scroll(int, int, int, uint8_t) override { last_row_ = -1; }
    void show_cursor(bool) override {}
    void put(int, int, PcCell) override {}
    std::vector<std::string> take() {
        last_row_ = -1;
        std::vector<std::string> taken;
        taken.swap(pieces);
        return taken;
    }
    std::vector<std::string> pieces;

private:
    int row_ = 0, column_ = 0, last_row_ = -1, last_column_ = -1;
};

class HeardTest : public ::testing::Test {
protected:
    HeardTest() : mirror(video, kRows, kColumns) {
        mirror.clear();
        video.take();
    }
    static TerminalWrites rows_written(std::initializer_list<int> rows) {
        TerminalWrites writes{std::vector<uint8_t>(kRows * kColumns, 0), false};
        for (int row : rows)
            std::fill_n(writes.cells.begin() + row * kColumns, kColumns, uint8_t{1});
        return writes;
    }
    Hearer video;
    ScreenMirror mirror;
};

std::vector<PcCell> entries(int first, int count) {
    std::vector<PcCell> screen = blank_screen();
    for (int i = 0; i < count; ++i)
        put(screen, i, 0, "Entry " + std::to_string(first + i) + ": the quick brown fox");
    return screen;
}

TEST_F(HeardTest, LinesThatScrollInAreHeardWholeThoughLettersEqualTheCellsTheyLandOn) {
    mirror.present(entries(1, 25), {24, 0}, true, {});
    video.take();
    // One line up: "Entry 26" lands where "Entry 25" was; its letters
    // but the digit are those of the line it replaces.
    mirror.present(entries(2, 25), {24, 0}, true, {{0, 24, 1}});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"Entry 26: the quick brown fox "}));

    // The same lines printed again, fifty of them: the screen comes out as
    // it was, and every line on it is heard.
    mirror.present(entries(2, 25), {24, 0}, true, {{0, 24, 25}, {0, 24, 25}});
    std::vector<std::string> heard = video.take();
    ASSERT_EQ(heard.size(), 25u);
    EXPECT_EQ(heard.front(), "Entry 2: the quick brown fox ");
    EXPECT_EQ(heard.back(), "Entry 26: the quick brown fox ");
}

TEST_F(HeardTest, ARowComesOutAsItWasIsNotHeardARowRewrittenWholeIsHeardWhole) {
    std::vector<PcCell> screen = blank_screen();
    put(screen, 0, 0, "first line");
    put(screen, 24, 0, "lines 1-24 of 50 (48%)");
    mirror.present(screen, {24, 0}, true, {});
    video.take();

    // A status line the program wrote again with the same text.
    mirror.present(screen, {24, 0}, true, {}, std::nullopt, rows_written({24}));
    EXPECT_TRUE(video.take().empty());

    // Written again with other figures: the whole line, not the figures.
    put(screen, 24, 0, "lines 2-25 of 50 (50%)");
    mirror.present(screen, {24, 0}, true, {}, std::nullopt, rows_written({24}));
    EXPECT_EQ(video.take(), (std::vector<std::string>{"lines 2-25 of 50 (50%) "}));

    // A change the program made inside a row: the words it touches, whole.
    put(screen, 0, 0, "first lane");
    mirror.present(screen, {24, 0}, true, {});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"lane "}));
    put(screen, 0, 0, "First lane");
    mirror.present(screen, {24, 0}, true, {}, std::nullopt, rows_written({}));
    EXPECT_EQ(video.take(), (std::vector<std::string>{"First "}));
}

TEST_F(HeardTest, AnErasedScreenIsHeardWholeThoughItComesOutTheSame) {
    std::vector<PcCell> screen = blank_screen();
    put(screen, 3, 4, "Setup");
    put(screen, 5, 4, "Meters   Display options");
    mirror.present(screen, {0, 0}, true, {});
    video.take();
    mirror.present(screen, {0, 0}, true, {}, std::nullopt, TerminalWrites{{}, true});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"Setup ", "Meters   Display options "}));
}

TEST_F(HeardTest, TheMainScreenPutBackIsNotHeardOnlyWhatIsWrittenAfter) {
    std::vector<PcCell> main = blank_screen();
    put(main, 0, 0, "$ ls");
    put(main, 1, 0, "notes  todo");
    put(main, 2, 0, "$ less notes");
    mirror.present(main, {3, 0}, true, {});
    video.take();
    std::vector<PcCell> pager = blank_screen();
    put(pager, 0, 0, "the notes");
    put(pager, 24, 0, "(END)");
    mirror.present(pager, {24, 5}, true, {}, std::nullopt, TerminalWrites{{}, true});
    video.take();

    // The pager ends: the main screen is back, the shell's prompt under it.
    put(main, 3, 0, "$ ");
    TerminalWrites writes = rows_written({3});
    writes.restored = true;
    mirror.present(main, {3, 2}, true, {}, std::nullopt, writes);
    EXPECT_EQ(video.take(), (std::vector<std::string>{"$ "}));
    EXPECT_EQ(mirror.shown(), main);
}

TEST_F(HeardTest, AScreenErasedAndDrawnAgainOfTheProgramsOwnAccordIsHeardOnlyWhereItChanged) {
    // An editor's first screen, drawn again once it knows the terminal.
    std::vector<PcCell> screen = blank_screen();
    for (int row = 1; row < 24; ++row) put(screen, row, 0, "~", 0x09);
    put(screen, 24, 0, "\"notes\" [New]");
    mirror.present(screen, {0, 0}, true, {}, std::nullopt, TerminalWrites{{}, true});
    video.take();
    mirror.next_redraw();
    put(screen, 24, 60, "0,0-1   All");
    mirror.present(screen, {0, 0}, true, {}, std::nullopt, TerminalWrites{{}, true});
    // The row that changed is written whole, as on any erased screen.
    const std::string status = "\"notes\" [New]" + std::string(47, ' ') + "0,0-1   All ";
    EXPECT_EQ(video.take(), (std::vector<std::string>{status}));
    EXPECT_EQ(mirror.shown(), screen);
}

TEST_F(HeardTest, AfterATypedKeyTheFirstWriteIsItsEchoOrAnUnchangedBlank) {
    std::vector<PcCell> screen = blank_screen();
    put(screen, 0, 0, "$ ca");
    put(screen, 3, 0, "[ ] banana");
    mirror.present(screen, {0, 4}, true, {});
    video.take();
    // The program's echo of "t", alone: the screen reader skips it.
    put(screen, 0, 4, "t");
    mirror.present(screen, {0, 5}, true, {}, std::nullopt, {}, TypedKey{{0, 4}, 't'});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"t"}));
    // Typed in the middle: the echo, then the rest of the line as it moved,
    // not the letter before the echo.
    put(screen, 0, 2, "coat");
    mirror.present(screen, {0, 4}, true, {}, std::nullopt, {}, TypedKey{{0, 3}, 'o'});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"oat "}));

    // Space ticks a box: no echo, so a blank that stays goes first and the
    // mark is heard with its brackets.
    put(screen, 3, 1, "*");
    mirror.present(screen, {3, 1}, true, {}, std::nullopt, {}, TypedKey{{3, 1}, ' '});
    EXPECT_EQ(video.take(), (std::vector<std::string>{" ", "[*] "}));
    // Taken out again without a key: the brackets round the blank.
    put(screen, 3, 1, " ");
    mirror.present(screen, {3, 1}, true, {});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"[ ] "}));

    // A pager takes "/" and writes it over its prompt, left of where its
    // cursor was: that is the echo, and nothing else is heard.
    put(screen, 24, 0, ":");
    mirror.present(screen, {24, 1}, true, {});
    video.take();
    put(screen, 24, 0, "/");
    mirror.present(screen, {24, 1}, true, {}, std::nullopt, {}, TypedKey{{24, 1}, '/'});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"/"}));
}

TEST_F(HeardTest, AStatusLineDrawnAgainUnderScrolledTextIsNotHeard) {
    std::vector<PcCell> screen = blank_screen();
    for (int row = 0; row < 24; ++row) put(screen, row, 0, "line " + std::to_string(row + 1));
    put(screen, 24, 0, ":");
    mirror.present(screen, {24, 1}, true, {});
    video.take();
    // The pager scrolls one line: the new line lands on row 23 and the
    // prompt is written again on the row that came in.
    for (int row = 0; row < 24; ++row) put(screen, row, 0, "line " + std::to_string(row + 2));
    mirror.present(screen, {24, 1}, true, {{0, 24, 1}}, std::nullopt, rows_written({23, 24}));
    EXPECT_EQ(video.take(), (std::vector<std::string>{"line 25 "}));
    EXPECT_EQ(mirror.shown(), screen);

    // A shell's prompt drawn again after Enter on an empty line: nothing
    // the program wrote moved up, the prompt is new and heard.
    put(screen, 24, 0, "$ ");
    mirror.present(screen, {24, 2}, true, {});
    video.take();
    std::vector<PcCell> after(screen.begin() + kColumns, screen.end());
    after.resize(screen.size());
    put(after, 24, 0, "$ ");
    mirror.present(after, {24, 2}, true, {{0, 24, 1}}, std::nullopt, rows_written({24}));
    EXPECT_EQ(video.take(), (std::vector<std::string>{"$ "}));
}

TEST_F(HeardTest, AScrollTheProgramMadeIsMadeThoughItsLinesDifferOnlyInFigures) {
    auto numbered = [](int first) {
        std::vector<PcCell> screen = blank_screen();
        for (int row = 0; row < 24; ++row)
            put(screen, row, 0, "This is line number " + std::to_string(first + row));
        put(screen, 24, 0, ":");
        return screen;
    };
    mirror.present(numbered(3), {24, 1}, true, {});
    video.take();
    // Up in a pager: the screen moves down a line, the new line is written
    // at the top and the status line again at the foot. Without the move
    // every row would differ from the one below it only in its figures.
    mirror.present(numbered(2), {24, 1}, true, {{0, 24, -1}}, std::nullopt, rows_written({0, 24}));
    EXPECT_EQ(video.take(), (std::vector<std::string>{"This is line number 2 "}));
    EXPECT_EQ(mirror.shown(), numbered(2));
}

TEST_F(HeardTest, AMirrorStopsForNewOutputAndGoesUnheardForAKey) {
    std::vector<PcCell> screen = entries(1, 25);
    Yield answer = Yield::kGoOn;
    int asked = 0;
    mirror.set_yield([&] {
        ++asked;
        return answer;
    });
    // New output: the rest waits for the next call, which writes it.
    answer = Yield::kLater;
    mirror.present(screen, {24, 0}, true, {});
    EXPECT_FALSE(mirror.complete());
    answer = Yield::kGoOn;
    std::vector<std::string> first = video.take();
    mirror.present(screen, {24, 0}, true, {});
    EXPECT_TRUE(mirror.complete());
    std::vector<std::string> rest = video.take();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back(), "Entry 25: the quick brown fox ");
    EXPECT_GT(asked, 0);
    EXPECT_EQ(mirror.shown(), screen);

    // A key: what is left goes into video memory unheard.
    answer = Yield::kUnheard;
    std::vector<PcCell> next = entries(30, 25);
    mirror.present(next, {24, 0}, true, {{0, 24, 25}});
    EXPECT_TRUE(mirror.complete());
    EXPECT_EQ(mirror.shown(), next);
    // And the next screen is heard again.
    answer = Yield::kGoOn;
    video.take();
    put(next, 0, 0, "Entry 99");
    mirror.present(next, {24, 0}, true, {});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"99: "}));

    // A screen put unheard whatever the answer: a flood's.
    mirror.next_unheard();
    mirror.present(entries(60, 25), {24, 0}, true, {{0, 24, 25}});
    EXPECT_TRUE(video.take().empty());
    EXPECT_EQ(mirror.shown(), entries(60, 25));
}

}  // namespace
}  // namespace apps::bridge
