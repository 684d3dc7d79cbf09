// The PC's screen drawn in a terminal, read back through a terminal
// emulator of the bridge's: what a person sees.

#include "host/terminal/screen_view.h"

#include <gtest/gtest.h>

#include <string>

#include "apps/bridge/pc_attribute.h"
#include "apps/bridge/terminal_screen.h"
#include "pc/cp437.h"
#include "pc/crtc.h"
#include "pc/post.h"

namespace host {
namespace {

using apps::bridge::TerminalScreen;

constexpr int kRows = kTerminalRowsNeeded;

// Turns the terminal's Unicode back into a code page 437 byte, so tests compare with what the PC
// stored. A character with no such byte comes back as '?', which can't be told from a real
// question mark.
uint8_t shown_character(const TerminalScreen& terminal, int row, int column) {
    return pc::cp437_from_unicode(terminal.cell(row, column).character).value_or('?');
}

std::string shown_text(const TerminalScreen& terminal, int row, int from, int count) {
    std::string text;
    for (int column = from; column < from + count; ++column)
        text += static_cast<char>(shown_character(terminal, row, column));
    return text;
}

TEST(ScreenView, EveryCharacterAndAttributeIsShownAsThePcShowsIt) {
    ScreenSnapshot shot;
    // All 256 characters, and across the screen all 256 attributes.
    for (int i = 0; i < kScreenRows * kScreenColumns; ++i)
        shot.cells[static_cast<size_t>(i)] = static_cast<uint16_t>((i * 7 % 256) << 8 | (i % 256));
    ScreenView view;
    TerminalScreen terminal(kRows, kScreenColumns);
    terminal.feed(view.render(shot));
    for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
        int row = i / kScreenColumns, column = i % kScreenColumns;
        // Repeats the packing used to fill the cells: cell 100 holds character 100 and attribute
        // 700 % 256 = 188. As 7 is odd, each run of 256 cells goes through all 256 attributes.
        uint8_t character = static_cast<uint8_t>(i % 256);
        uint8_t attribute = static_cast<uint8_t>(i * 7 % 256);
        // A blank shows as a blank, whatever its code.
        uint8_t expected = pc::unicode_from_cp437(character) == U' ' ? ' ' : character;
        ASSERT_EQ(shown_character(terminal, row, column), expected) << "cell " << i;
        // Blank cells are checked too, so their colours must survive even where no glyph shows.
        ASSERT_EQ(apps::bridge::pc_attribute(terminal.cell(row, column)), attribute)
            << "cell " << i;
    }
}

TEST(ScreenView, OnlyWhatChangedIsDrawnAgain) {
    ScreenSnapshot shot;
    shot.cells.fill(0x0720);
    ScreenView view;
    TerminalScreen terminal(kRows, kScreenColumns);
    // The view remembers what it last drew and later returns only differences, so its output must
    // go to the same terminal, in order.
    terminal.feed(view.render(shot));
    EXPECT_EQ(view.render(shot), "") << "nothing changed, yet something was drawn";

    shot.cells[3 * 80 + 10] = 0x1E41;  // 'A', yellow on blue
    std::string out = view.render(shot);
    // Room for a cursor move, a colour change and one character, but not for a redrawn row of 80.
    EXPECT_LT(out.size(), 40u) << out;
    // Terminal positions count from 1, so row 3, column 10 is sent as 4;11.
    EXPECT_NE(out.find("\x1b[4;11H"), std::string::npos) << out;
    terminal.feed(out);
    EXPECT_EQ(shown_character(terminal, 3, 10), 'A');
    EXPECT_EQ(apps::bridge::pc_attribute(terminal.cell(3, 10)), 0x1E);
    EXPECT_EQ(shown_character(terminal, 3, 11), ' ');
}

TEST(ScreenView, TheCursorIsWhereTheCrtcHasItAndTheCaptionBelowTheScreen) {
    pc::Machine machine;
    pc::post(machine);
    // A cell takes two bytes, character first, so row 2, column 4 is at byte 328.
    machine.memory.write16(pc::linear(pc::kColourVideoSegment, (2 * 80 + 4) * 2), 0x0748);
    machine.crtc.set_reg(pc::crtc::kCursorHigh, 0);
    // The CRTC counts cells, not bytes: 165 is row 2, column 5.
    machine.crtc.set_reg(pc::crtc::kCursorLow, 2 * 80 + 5);
    ScreenSnapshot shot = snapshot(machine);
    EXPECT_EQ(shot.cursor_row, 2);
    EXPECT_EQ(shot.cursor_column, 5);
    shot.caption = "say \"caf\x82\"";
    shot.status = "YARO";

    ScreenView view;
    TerminalScreen terminal(kRows, kScreenColumns);
    terminal.feed(view.render(shot));
    EXPECT_EQ(shown_character(terminal, 2, 4), 'H');
    EXPECT_EQ(terminal.cursor(), (apps::bridge::TerminalPosition{2, 5}));
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(shown_text(terminal, kCaptionRow, 0, 10), "say \"caf\x82\"");
    // The status ends at the right edge, in columns 76 to 79 of the caption's row.
    EXPECT_EQ(shown_text(terminal, kCaptionRow, 76, 4), "YARO");

    // A hidden cursor (start line bit 5) is not shown.
    machine.crtc.set_reg(pc::crtc::kCursorStart, 0x20);
    EXPECT_EQ(snapshot(machine).cursor_row, -1);
    // The display starts where the CRTC says: page 1.
    machine.crtc.set_reg(pc::crtc::kStartHigh, 0x08);
    // The start address also counts cells: 0x0800 cells is byte 0x1000.
    machine.memory.write16(pc::linear(pc::kColourVideoSegment, 0x1000), 0x0750);
    EXPECT_EQ(snapshot(machine).cells[0], 0x0750);
}

TEST(ScreenView, TheMonochromeAdaptersAttributes) {
    // Each string begins with 0, a reset, so nothing carries over from the cell drawn before.
    EXPECT_EQ(sgr_for(0x07, true, true), "0");
    EXPECT_EQ(sgr_for(0x0F, true, true), "0;1");
    EXPECT_EQ(sgr_for(0x70, true, true), "0;7");
    EXPECT_EQ(sgr_for(0x01, true, true), "0;4");
    EXPECT_EQ(sgr_for(0x00, true, true), "0;8");
    EXPECT_EQ(sgr_for(0x87, true, true), "0;5");
    // Colour with blinking off: bit 7 brightens the background instead.
    EXPECT_EQ(sgr_for(0x9F, false, false), "0;97;104");
}

}  // namespace
}  // namespace host
