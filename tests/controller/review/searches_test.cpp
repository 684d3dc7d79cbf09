// The screen searches inside a frame: which attribute bytes match a colour
// or highlight, the cases that end in the failure beep with nothing said,
// and string matches held to one row of the frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/review/enhancement_search.h"
#include "controller/review/frames.h"
#include "controller/review/screen_model.h"
#include "controller/review/string_search.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::ReviewPc;
using testing::words;
using Words = std::vector<std::string>;

struct MatchCase {
    uint8_t mode;
    uint8_t attribute;
    uint8_t target;
    bool matches;
};

TEST(AttributeMatches, EveryModeAndHighlightTarget) {
    const MatchCase cases[] = {
        // Foreground: the low four bits only.
        {kMatchForeground, 0x14, 4, true},
        {kMatchForeground, 0x41, 4, false},
        // Background: the high four bits, the blink bit among them.
        {kMatchBackground, 0x41, 4, true},
        {kMatchBackground, 0xC1, 4, false},
        {kMatchBackground, 0xC1, 12, true},
        // Either: the background when it is the colour, else the foreground.
        {kMatchEither, 0x41, 4, true},
        {kMatchEither, 0x14, 4, true},
        {kMatchEither, 0x12, 4, false},
        // Reverse: the 0x70 bits all set.
        {kMatchHighlight, 0x70, kHighlightReverse, true},
        {kMatchHighlight, 0xF8, kHighlightReverse, true},
        {kMatchHighlight, 0x30, kHighlightReverse, false},
        // Normal: low four bits 7 or 1.
        {kMatchHighlight, 0x07, kHighlightNormal, true},
        {kMatchHighlight, 0x81, kHighlightNormal, true},
        {kMatchHighlight, 0x0F, kHighlightNormal, false},
        // Intense: the 0x08 bit.
        {kMatchHighlight, 0x0F, kHighlightIntense, true},
        {kMatchHighlight, 0x07, kHighlightIntense, false},
        // Underlined: low three bits 1, whatever the intensity.
        {kMatchHighlight, 0x09, kHighlightUnderlined, true},
        {kMatchHighlight, 0x07, kHighlightUnderlined, false},
        // Blinking: the 0x80 bit.
        {kMatchHighlight, 0x87, kHighlightBlinking, true},
        {kMatchHighlight, 0x07, kHighlightBlinking, false},
        // Any other target: the whole byte, so 0xFF finds 0xFF only.
        {kMatchHighlight, 0xFF, 0xFF, true},
        {kMatchHighlight, 0x7F, 0xFF, false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(attribute_matches(c.mode, c.attribute, c.target), c.matches)
            << "mode " << int{c.mode} << " attribute " << int{c.attribute} << " target "
            << int{c.target};
}

class Searches : public ::testing::Test {
protected:
    void SetUp() override {
        pc.clear_screen();
        frames_reset(pc.resident);
        // Frame 3: rows 5 to 7, columns 10 to 19.
        pc.resident.settings.frame_table[3] = FrameRecord{3, 5, 10, 7, 19, 0};
        frames_rebuild(pc.resident);
        pc.forget();
    }
    int row() const { return yaro_row(pc.resident.screen); }
    int column() const { return yaro_col(pc.resident.screen); }
    void expect_failure_beep() {
        const std::vector<testing::Beep> beeps = pc.beeps();
        ASSERT_EQ(beeps.size(), 1u);
        EXPECT_EQ(beeps[0].hz, kSearchFailHz);
        EXPECT_NEAR(beeps[0].ticks, kSearchFailTicks, 1.0);
    }

    ReviewPc pc;
};

TEST_F(Searches, FromTheCursorOutsideTheFrameBeepsAndSaysNothing) {
    pc.write(6, 12, "red", 0x04);
    pc.yaro_at(2, 2);
    find_enhancement(pc.resident, 4, kMatchForeground, kStartCursor, kForward, 3);
    expect_failure_beep();
    EXPECT_EQ(pc.spoken(), Words{});
    EXPECT_EQ(row(), 2);
    EXPECT_EQ(column(), 2);

    string_search(pc.resident, "red", kStartCursor, kForward, 3);
    expect_failure_beep();
    EXPECT_EQ(pc.spoken(), Words{});
    EXPECT_TRUE(yaro_is_active(pc.resident));

    find_different(pc.resident, 3, kStartCursor, kForward);
    expect_failure_beep();
}

TEST_F(Searches, ARunUnderTheCursorToTheFrameEndBeepsAndLeavesTheCursor) {
    // Red from the cursor to the frame's last cell: the rest of the screen
    // outside the frame is red too, and is not looked at.
    for (int r = 5; r <= 7; ++r) pc.write(r, 10, "xxxxxxxxxx", 0x04);
    pc.write(8, 0, "beyond", 0x04);
    pc.write(5, 10, "plain", 0x07);
    pc.yaro_at(6, 11);
    find_enhancement(pc.resident, 4, kMatchForeground, kStartCursor, kForward, 3);
    expect_failure_beep();
    EXPECT_EQ(pc.spoken(), Words{});
    EXPECT_EQ(row(), 6);
    EXPECT_EQ(column(), 11);

    // Backward, the run from the cursor back to the frame's first red cell
    // ends at "plain": the search goes on before it and finds nothing.
    find_enhancement(pc.resident, 4, kMatchForeground, kStartCursor, kBackward, 3);
    expect_failure_beep();
    EXPECT_EQ(pc.spoken(), Words{});
}

TEST_F(Searches, AForwardScanStaysInsideTheFramesColumns) {
    // Blue behind column 9, left of the frame, and in its right column.
    pc.write(6, 9, "b", 0x17);
    pc.write(7, 19, "c", 0x17);
    pc.yaro_at(5, 10);
    find_enhancement(pc.resident, 1, kMatchBackground, kStartCursor, kForward, 3);
    EXPECT_EQ(pc.spoken(), words({"c"}));
    EXPECT_EQ(row(), 7);
    EXPECT_EQ(column(), 19);
    EXPECT_EQ(pc.beeps().size(), 0u);
}

TEST_F(Searches, AFrameRecordPastTheScreenIsSearchedOnTheScreenOnly) {
    // A configuration file can hold any bytes: frame 4 reaches to row 200,
    // column 250. Video memory after the page's last row holds red cells
    // that must not be found; the search stays on rows 0 to 24.
    pc.resident.settings.frame_table[4] = FrameRecord{4, 20, 0, 200, 250, 0};
    const uint32_t after_page = pc::linear(0xB800, 25 * 80 * 2);
    for (uint32_t at = after_page; at < after_page + 2 * 80 * 2; at += 2) {
        pc.machine.memory.write8(at, 'r');
        pc.machine.memory.write8(at + 1, 0x04);
    }
    find_enhancement(pc.resident, 4, kMatchForeground, kStartTop, kForward, 4);
    expect_failure_beep();
    EXPECT_EQ(pc.spoken(), Words{});

    pc.forget();
    pc.write(24, 79, "z", 0x04);
    find_enhancement(pc.resident, 4, kMatchForeground, kStartTop, kForward, 4);
    EXPECT_EQ(pc.spoken(), words({"z"}));
    EXPECT_EQ(row(), 24);
    EXPECT_EQ(column(), 79);
}

TEST_F(Searches, TheWindowAndFieldModeComeBackAfterTheWordIsSaid) {
    pc.write(6, 14, "word", 0x04);
    ScreenModel& screen = pc.resident.screen;
    const uint8_t field_mode = pc.resident.settings.general.field_mode;
    pc.yaro_at(5, 10);
    find_enhancement(pc.resident, 4, kMatchForeground, kStartTop, kForward, 3);
    EXPECT_EQ(pc.spoken(), words({"word"}));
    EXPECT_EQ((std::vector<int>{screen.window_top, screen.window_left, screen.window_bottom,
                                screen.window_right}),
              (std::vector<int>{0, 0, 24, 79}));
    EXPECT_EQ(pc.resident.settings.general.field_mode, field_mode);
}

struct StringCase {
    const char* name;
    const char* row_text;  // at row 6, column 10: the frame's left column
    const char* search;
    uint8_t start;
    uint8_t direction;
    int found_column;  // the YARO column afterwards, -1 for not found
};

TEST_F(Searches, StringMatchesStayInOneRowOfTheFrame) {
    const StringCase cases[] = {
        {"case is ignored", "xABCx", "abc", kStartTop, kForward, 12},
        {"the scan resumes at the failing cell", "aaab", "aab", kStartTop, kForward, -1},
        {"a fresh start after a mismatch", "xaab", "aab", kStartTop, kForward, 12},
        {"the frame's right edge ends a match", "        ab", "abc", kStartTop, kForward, -1},
        {"longer than the frame is never found", "abcdefghij", "abcdefghijk", kStartTop,
         kForward, -1},
        {"backward finds the last match first", "ab ab", "ab", kStartBottom, kBackward, 14},
        {"backward from the last character", "aab", "ab", kStartBottom, kBackward, 12},
        {"only letters a to z fold", "[", "{", kStartTop, kForward, -1},
        // The code page's accented letters compare as they are: \x82 is e
        // acute, \x90 its capital; \x87 c cedilla, \x80 its capital.
        {"an accented small letter does not find its capital", "CAF\x90", "caf\x82", kStartTop,
         kForward, -1},
        {"nor a capital its small letter", "gar\x87on", "GAR\x80ON", kStartTop, kForward, -1},
        {"an accented letter finds itself, the rest folded", "CAF\x82", "caf\x82", kStartTop,
         kForward, 11},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc.clear_screen();
        pc.write(6, 10, c.row_text);
        // Outside the frame, the same text again: never found.
        pc.write(8, 10, c.search);
        pc.write(6, 0, c.search);
        pc.yaro_at(0, 0);
        pc.forget();
        string_search(pc.resident, c.search, c.start, c.direction, 3);
        pc.spoken();
        if (c.found_column < 0) {
            expect_failure_beep();
            EXPECT_EQ(row(), 0);
            EXPECT_EQ(column(), 0);
        } else {
            EXPECT_EQ(pc.beeps().size(), 0u);
            EXPECT_EQ(row(), 6);
            EXPECT_EQ(column(), c.found_column);
        }
    }
}

TEST_F(Searches, AOneCharacterMatchInTheLastColumnKeepsTheCursorOnTheScreen) {
    pc.write(20, 79, "q");
    pc.yaro_at(20, 0);
    string_search(pc.resident, "q", kStartCursor, kForward, 0);
    EXPECT_EQ(row(), 20);
    EXPECT_EQ(column(), 79);
    EXPECT_EQ(pc.spoken(), words({"q"}));
}

}  // namespace
}  // namespace controller
