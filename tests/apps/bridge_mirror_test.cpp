// The mirror's calls into the video BIOS, recorded.

#include <gtest/gtest.h>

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
    // The x at row 0 is expected before the word at row 2. The two l's are equal neighbours and
    // still get a cursor call and a write each. The program's own cursor is placed only after the
    // last write, and its visibility comes after that.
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
                                "show cursor",
                            }));

    // Nothing changed: nothing is written; the cursor is put where it belongs.
    mirror.present(screen, {2, 10}, true, {});
    // The cursor was already shown, so no second "show cursor" is expected.
    EXPECT_EQ(video.take(), (std::vector<std::string>{"cursor 2 10"}));

    put(screen, 2, 9, "!");
    mirror.present(screen, {3, 0}, false, {});
    EXPECT_EQ(video.take(), (std::vector<std::string>{"cursor 2 9", "write ! 07 x1", "cursor 3 0",
                                                      "hide cursor"}));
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
    // Row r now holds what row r + 2 held, so rows 0 to 22 are right once the band has moved up by
    // two, and only rows 23 and 24 are new.
    for (int row = 0; row < kRows; ++row) put(moved, row, 0, "line " + std::to_string(row + 2));
    mirror.present(moved, {24, 7}, true, {{0, 24, 1}, {0, 24, 1}});
    std::vector<std::string> calls = video.take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "scroll 0-24 by 2");
    // "line 25" and "line 26" on the blank rows that came in: six letters each.
    EXPECT_EQ(calls.size(), 1u + 2 * 2 * 6 + 1) << "more than the two new lines were written";
    EXPECT_EQ(mirror.shown(), moved);

    // A move whose band was then redrawn from scratch is not worth a scroll.
    std::vector<PcCell> redrawn = blank_screen();
    // All 2000 cells become '#', so no cell would be saved by scrolling first, although a move is
    // reported.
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
    // The run names row 10 and columns 9 to 13 with the end left out, which is the four cells of
    // "<No>". These are expected first, ahead of "<Yes>" although that stands further left.
    mirror.present(screen, {10, 10}, false, {}, CellRun{10, 9, 13});
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back("cursor 10 " + std::to_string(9 + i));
        expected.push_back(std::string("write ") + "<No>"[i] + " 1F x1");
    }
    // Only the attribute of these five cells changed, their letters are the same, and they are
    // expected as put calls without any cursor move. The status line's letters did change, so they
    // go through cursor and write.
    for (int i = 0; i < 5; ++i)
        expected.push_back("put 10 " + std::to_string(2 + i) + " " + "<Yes>"[i] + " 70");
    for (int i = 0; i < 3; ++i) {
        expected.push_back("cursor 11 " + std::to_string(2 + i));
        expected.push_back(std::string("write ") + "two"[i] + " 70 x1");
    }
    expected.push_back("cursor 10 10");
    EXPECT_EQ(video.take(), expected);
    EXPECT_EQ(mirror.shown(), screen);

    // Without a bar every change is a video call, in screen order.
    put(screen, 10, 2, "<Yes>", 0x1F);
    put(screen, 10, 9, "<No>", 0x70);
    mirror.present(screen, {10, 3}, false, {});
    std::vector<std::string> calls = video.take();
    // Nine cells changed, five in "<Yes>" and four in "<No>", at two calls each, and one cursor
    // call ends the list: 19. Writes therefore stand at the odd indexes, 1 being the first and 17
    // the last. The assertion stops the test before a short list is indexed.
    ASSERT_EQ(calls.size(), 2u * 9 + 1);
    EXPECT_EQ(calls[1], "write < 1F x1");
    EXPECT_EQ(calls[17], "write > 70 x1");
}

}  // namespace
}  // namespace apps::bridge
