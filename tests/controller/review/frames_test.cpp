// Frames: the map painted from the table (overlaps, undefined frames,
// records that leave the screen), the active frame as the review window
// with the YARO cursor brought into it, the active frame found again after
// a load, and how a frame's rows are spoken.

#include "controller/review/frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/review/screen_model.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::ReviewPc;
using testing::words;
using Words = std::vector<std::string>;

class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        pc.clear_screen();
        frames_reset(pc.resident);
    }
    // A reference into the settings themselves, so a test's change is what the next rebuild or
    // load works from.
    FrameRecord& record(int frame) {
        return pc.resident.settings.frame_table[static_cast<size_t>(frame)];
    }
    // As a revision leaves a frame: defined, with its rectangle (from 0).
    void define(int frame, int top, int left, int bottom, int right) {
        // The first field is the marker. Zero means the frame was never defined, and such a record
        // is not painted whatever its rectangle or flags say.
        record(frame) = FrameRecord{static_cast<uint8_t>(frame), static_cast<uint8_t>(top),
                                    static_cast<uint8_t>(left), static_cast<uint8_t>(bottom),
                                    static_cast<uint8_t>(right), 0};
    }
    // The flag and the frame number are both set because they serve different calls:
    // frames_rebuild goes by active_frame, frames_after_load by the flags. The flag of a frame
    // activated earlier is left set.
    void activate(int frame) {
        pc.resident.frames.active_frame = static_cast<uint8_t>(frame);
        record(frame).flags |= kFrameActive;
        frames_rebuild(pc.resident);
    }

    ReviewPc pc;
};

TEST_F(Frames, AfterAResetEveryFrameCoversTheScreenAndTheMapIsFrameZero) {
    // A record and a map cell are spoiled first, so the checks fail if the reset leaves either as
    // it was.
    record(7) = FrameRecord{7, 3, 3, 4, 4, kFrameSilent};
    pc.resident.frames.frame_map[0] = {9, kFrameSilent};
    frames_reset(pc.resident);
    for (int frame = 0; frame < kFrameCount; ++frame) {
        const FrameRecord& r = record(frame);
        EXPECT_EQ((std::vector<int>{r.marker, r.top, r.left, r.bottom, r.right, r.flags}),
                  (std::vector<int>{0, 0, 0, 24, 79, 0}))
            << "frame " << frame;
    }
    EXPECT_EQ(frame_at(pc.resident, 0, 0), 0);
    EXPECT_FALSE(frame_cell_silent(pc.resident, 0, 0));
    EXPECT_EQ(pc.resident.frames.last_frame_number, 1);
}

TEST_F(Frames, RebuildPaintsDefinedFramesInOrderSoTheHigherWinsWhereTheyOverlap) {
    define(1, 2, 10, 6, 30);
    define(2, 4, 0, 9, 39);  // rows 5-10, columns 1-40
    // After the reset this record still covers the whole screen, so painting it by mistake would
    // turn cell 0, 0 silent.
    record(3).flags = kFrameSilent;  // never revised: not painted
    frames_rebuild(pc.resident);
    struct Cell {
        int row, column, frame;
    };
    // Rows 4 to 6, columns 10 to 30 belong to both frames, so cells 4, 10 and 6, 30 must give 2.
    // Cell 9, 40 lies one column past frame 2 and falls back to frame 0.
    for (Cell c : {Cell{2, 10, 1}, Cell{3, 30, 1}, Cell{4, 10, 2}, Cell{6, 30, 2}, Cell{9, 39, 2},
                   Cell{9, 40, 0}, Cell{10, 0, 0}, Cell{0, 0, 0}, Cell{24, 79, 0}})
        EXPECT_EQ(frame_at(pc.resident, c.row, c.column), c.frame)
            << "row " << c.row << " column " << c.column;
    EXPECT_FALSE(frame_cell_silent(pc.resident, 0, 0));
}

// Painting copies the flags into the map. Changing a record therefore has no effect on
// frame_cell_silent until the frame is painted again.
TEST_F(Frames, TheMapCarriesTheFlagsAFrameHadWhenItWasPainted) {
    define(4, 10, 10, 10, 12);
    record(4).flags = kFrameSilent;
    frame_paint(pc.resident, 4);
    EXPECT_TRUE(frame_cell_silent(pc.resident, 10, 11));
    EXPECT_FALSE(frame_cell_silent(pc.resident, 10, 13));
    record(4).flags = 0;
    EXPECT_TRUE(frame_cell_silent(pc.resident, 10, 11)) << "until the map is painted again";
    frames_rebuild(pc.resident);
    EXPECT_FALSE(frame_cell_silent(pc.resident, 10, 11));
}

TEST_F(Frames, ARecordPastTheScreenPaintsOnlyWhatIsOnIt) {
    // Bytes from a file: the map must not be written beyond its 2000 cells.
    record(5) = FrameRecord{5, 20, 70, 200, 255, kFrameSilent};
    // Frame 5 is cut off at row 24 and column 79. Frame 6 begins at row 30, which would be cell
    // 2400, so nothing of it may be painted.
    record(6) = FrameRecord{6, 30, 0, 40, 79, 0};
    frames_rebuild(pc.resident);
    EXPECT_EQ(frame_at(pc.resident, 24, 79), 5);
    EXPECT_EQ(frame_at(pc.resident, 20, 69), 0);
    EXPECT_EQ(frame_at(pc.resident, 19, 79), 0);
}

TEST_F(Frames, ActivatingAFrameMakesItTheWindowAndBringsTheYaroCursorIn) {
    define(2, 4, 0, 9, 39);
    pc.yaro_at(0, 50);
    activate(2);
    const ScreenModel& screen = pc.resident.screen;
    EXPECT_EQ((std::vector<int>{screen.window_top, screen.window_bottom, screen.window_left,
                                screen.window_right}),
              (std::vector<int>{4, 9, 0, 39}));
    // The cursor goes to the frame's top left corner and not to the nearest cell, which from
    // column 50 would be column 39. Positions are held from 0 but spoken from 1, hence row 5
    // column 1.
    EXPECT_EQ(yaro_row(pc.resident.screen), 4);
    EXPECT_EQ(yaro_col(pc.resident.screen), 0);
    EXPECT_EQ(pc.spoken(), words({"yaro cursor moved to row 5 column 1"}));
    EXPECT_EQ(pc.resident.frames.last_frame_number, 2);

    set_yaro_position(pc.resident, 7, 20);
    activate(2);
    EXPECT_TRUE(pc.spoken().empty()) << "inside the frame it stays";
    EXPECT_EQ(yaro_row(pc.resident.screen), 7);
}

TEST_F(Frames, FrameZeroMakesTheWholeScreenTheWindowAndNeverMovesTheCursor) {
    define(2, 4, 0, 9, 39);
    activate(2);
    // Reading the speech also empties it, so the message from activating frame 2 cannot upset the
    // check for silence below.
    pc.spoken();
    set_yaro_position(pc.resident, 4, 0);
    // Frame 2 keeps its active flag here, yet the window becomes the whole screen: the rebuild
    // follows active_frame alone.
    pc.resident.frames.active_frame = 0;
    pc.resident.screen.yaro_row[0] = 20;  // as the menus may leave it
    frames_rebuild(pc.resident);
    const ScreenModel& screen = pc.resident.screen;
    EXPECT_EQ((std::vector<int>{screen.window_top, screen.window_bottom, screen.window_left,
                                screen.window_right}),
              (std::vector<int>{0, 24, 0, 79}));
    EXPECT_EQ(yaro_row(pc.resident.screen), 20);
    EXPECT_TRUE(pc.spoken().empty());
    EXPECT_EQ(pc.resident.frames.last_frame_number, 0);
}

// Frame 3 is marked but lower than 8, frame 9 is defined but not marked, and 150 is marked but has
// no marker byte, which leaves 8. The cursor already lies inside frame 8.
TEST_F(Frames, AfterALoadTheHighestDefinedFrameMarkedActiveIsActive) {
    define(3, 1, 1, 2, 2);
    define(8, 5, 5, 6, 6);
    define(9, 10, 10, 12, 12);
    record(3).flags = kFrameActive;
    record(8).flags = kFrameActive | kFrameSilent;
    record(150).flags = kFrameActive;  // marked, but never revised
    pc.yaro_at(5, 5);
    frames_after_load(pc.resident);
    EXPECT_EQ(pc.resident.frames.active_frame, 8);
    EXPECT_EQ(pc.resident.screen.window_top, 5);
    EXPECT_EQ(pc.resident.screen.window_right, 6);
    EXPECT_TRUE(frame_cell_silent(pc.resident, 5, 5));

    // Only the flags are cleared and the frames stay defined. With none marked, the load falls
    // back to frame 0.
    for (int frame : {3, 8, 9, 150}) record(frame).flags = 0;
    frames_after_load(pc.resident);
    EXPECT_EQ(pc.resident.frames.active_frame, 0);
    EXPECT_EQ(record(0).flags, kFrameActive) << "frame 0 is marked too";
    EXPECT_EQ(pc.resident.screen.window_bottom, 24);
}

// Speaking a frame's rows, as monitor speaking does (nothing interrupts).
class FrameRows : public Frames {
protected:
    Words speak(int frame) {
        frame_speak_rows(pc.resident, frame, 0, FrameSpeakMode::kMonitor);
        return pc.spoken();
    }
};

// The frame spans columns 10 to 29. Leading blanks are kept, so "third" from column 12 is spoken
// with two in front, while text at columns 30 and 40 is left out. Row 3 is then empty and becomes
// "blank".
TEST_F(FrameRows, EachRowIsReadWithOneTrailingBlankAndAnEmptyRowIsBlank) {
    define(1, 2, 10, 4, 29);
    pc.write(2, 10, "first row");
    pc.write(4, 12, "third");
    pc.write(3, 40, "outside the frame");
    pc.write(4, 30, "past its right edge");
    EXPECT_EQ(speak(1), (Words{"first row ", "blank", "  third "}));
}

// Five empty rows give a single "blank", not one for each row.
TEST_F(FrameRows, AFrameWithNothingInItSaysBlankOnce) {
    define(1, 10, 0, 14, 79);
    pc.write(12, 5, "\x01\x02  \xB0\xDB");  // controls and graphics are not text
    EXPECT_EQ(speak(1), words({"blank"}));
}

// Codes above 0x7F are not all graphics: 0x82 and 0x85 are letters and must survive the trimming
// at a row's end, while the 0xCD bars are dropped.
TEST_F(FrameRows, TheCodePagesLettersAtARowsEndAreText) {
    define(1, 2, 10, 3, 29);
    pc.write(2, 10, "le th\x82 cr\x82\x82");  // le thé créé
    pc.write(3, 10, "\x85\x82 \xCD\xCD");     // àé and box drawing
    EXPECT_EQ(speak(1), (Words{"le th\x82 cr\x82\x82 ", "\x85\x82 "}));
}

// Columns 70 to 79 hold exactly the ten letters, so no cell is left for a trailing blank, whereas
// "x" gets one. The one-column frame says "blank" although its cells hold "a" and "x".
TEST_F(FrameRows, TextToTheRightEdgeIsReadWholeAndAOneColumnFrameIsAlwaysBlank) {
    define(1, 0, 70, 1, 79);
    pc.write(0, 70, "abcdefghij");
    pc.write(1, 70, "x");
    EXPECT_EQ(speak(1), (Words{"abcdefghij", "x "}));
    define(2, 0, 70, 1, 70);
    EXPECT_EQ(speak(2), words({"blank"}));
}

// Both pages have text in the same cells, so reading page 0 by mistake would say "page nought".
TEST_F(FrameRows, TheRowsAreReadOnTheGivenPage) {
    define(1, 0, 0, 0, 79);
    pc.write(0, 0, "page nought");
    pc.write(0, 0, "page one", 0x07, 1);
    frame_speak_rows(pc.resident, 1, 1, FrameSpeakMode::kMonitor);
    EXPECT_EQ(pc.spoken(), words({"page one "}));
}

}  // namespace
}  // namespace controller
