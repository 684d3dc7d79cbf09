// The screen model: the PC cursor as the CRT controller gives it, cells by
// page, the line snapshot with its trim, and the word boundaries.

#include "controller/review/screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "controller/review/word_class.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::ReviewPc;

// The characters of the snapshot, without the guards and attributes.
std::string copied_characters(const ScreenModel& screen) {
    std::string out;
    // Characters and attributes alternate in the copy, so a step of 2 stays on characters. The
    // bound is inclusive: line_copy_last_character gives the index of the last character itself,
    // not one past it.
    for (int i = kLineCopyFirst; i <= line_copy_last_character(screen); i += 2)
        out += static_cast<char>(screen.line_copy[static_cast<size_t>(i)]);
    return out;
}

TEST(PcCursorRead, TakesTheCrtcPositionWithEightyColumnsAndHidesPastTheScreen) {
    struct Case {
        const char* what;
        uint16_t crtc;
        uint8_t row, column;
        uint16_t pos;
    };
    // A position of 2000 or more has no cell on an 80 by 25 page. The expected answer is then row
    // 1 column 0, with pc_pos 80 to match, rather than a row past 24.
    const Case cases[] = {
        {"top left", 0, 0, 0, 0},
        {"row 12 column 40", 12 * 80 + 40, 12, 40, 12 * 80 + 40},
        {"the last cell", 1999, 24, 79, 1999},
        {"just past the screen", 2000, 1, 0, 80},
        {"far past it", 0x3FFF, 1, 0, 80},
    };
    for (const Case& c : cases) {
        // A new machine for each case keeps the saved and cached cursor state of one position from
        // reaching the next.
        ReviewPc pc;
        pc.set_crtc_cursor(c.crtc);
        uint16_t result = pc_cursor_read(pc.resident, false);
        const ScreenModel& screen = pc.resident.screen;
        // The row is in the high byte and the column in the low byte, as in a BIOS cursor word:
        // row 12 column 40 gives 12 * 256 + 40 = 3112, or 0x0C28. The screen model's own copy for
        // page 0 must hold the same word.
        EXPECT_EQ(result, c.row << 8 | c.column) << c.what;
        EXPECT_EQ(screen.pc_row, c.row) << c.what;
        EXPECT_EQ(screen.pc_col, c.column) << c.what;
        EXPECT_EQ(screen.pc_pos, c.pos) << c.what;
        EXPECT_EQ(screen.video_state.cursor[0].get(), c.row << 8 | c.column) << c.what;
    }
}

TEST(PcCursorRead, TheCrtcWinsOverTheBiosAndOnlySavingKeepsThePosition) {
    ReviewPc pc;
    // The BIOS believes the cursor is at 5,5; the program set the CRTC itself.
    pc::bios::write16(pc.machine.memory, pc::bios::kCursorPositions, 0x0505);
    pc.set_pc_cursor(7, 9);
    pc_cursor_read(pc.resident, false);
    ScreenModel& screen = pc.resident.screen;
    EXPECT_EQ(screen.video_state.cursor[0].get(), 0x0709);
    // With false the model's current position is refreshed, but the position kept for giving back
    // to the application stays at its initial 0. The later read with true is what fills it with 7
    // and 9.
    EXPECT_EQ(screen.saved_pc_row[0], 0);
    EXPECT_EQ(pc::bios::read16(pc.machine.memory, pc::bios::kCursorPositions), 0x0505)
        << "the BIOS data area is not written";
    pc_cursor_read(pc.resident, true);
    EXPECT_EQ(screen.saved_pc_row[0], 7);
    EXPECT_EQ(screen.saved_pc_col[0], 9);
}

TEST(PcCursorRead, FortyColumnModesStillCountEightyColumnsARow) {
    ReviewPc pc;
    pc::bios::write16(pc.machine.memory, pc::bios::kVideoColumns, 40);
    // 85 is 1 * 80 + 5, so the cursor reads as row 1 column 5. Divided by the 40 columns the BIOS
    // reports, it would be row 2 column 5.
    pc.set_crtc_cursor(85);
    pc_cursor_read(pc.resident, false);
    EXPECT_EQ(pc.resident.screen.pc_row, 1);
    EXPECT_EQ(pc.resident.screen.pc_col, 5);
    // Cells are addressed with the real count: row 1 starts 40 cells in.
    EXPECT_EQ(page_cell(pc.resident, 0, 1, 5), pc::linear(0xB800, (40 + 5) * 2));
}

TEST(PcCursorRead, OnAnotherPageTheCrtcCountsFromThePagesStart) {
    // The BIOS shows page 1 from cell 2048 of the adapter's memory and puts
    // the cursor there too: row 3 column 5 of page 1 is cell 2048 + 245.
    ReviewPc pc;
    pc::bios::write8(pc.machine.memory, pc::bios::kActivePage, 1);
    // The BIOS keeps the page start in bytes while the CRTC counts two-byte cells, so 0x1000
    // (4096) here matches the 2048 added to the cursor position below.
    pc::bios::write16(pc.machine.memory, pc::bios::kVideoPageStart, 0x1000);
    pc.set_crtc_cursor(2048 + 3 * 80 + 5);
    pc_cursor_read(pc.resident, true);
    const ScreenModel& screen = pc.resident.screen;
    EXPECT_EQ(screen.pc_row, 3);
    EXPECT_EQ(screen.pc_col, 5);
    EXPECT_EQ(screen.video_state.cursor[1].get(), 0x0305);
    EXPECT_EQ(screen.saved_pc_row[1], 3);
    // Still hidden past the page's 2000 cells.
    pc.set_crtc_cursor(2048 + 2000);
    pc_cursor_read(pc.resident, false);
    EXPECT_EQ(screen.pc_row, 1);
    EXPECT_EQ(screen.pc_col, 0);
    // Shown where the BIOS would show it on that page.
    hw_cursor_show(pc.resident, 3, 5);
    EXPECT_EQ(pc.crtc_cursor(), 2048 + 3 * 80 + 5);
}

TEST(ScreenAddressing, PagesAre4096BytesApartAndMonochromeIsAtB000) {
    ReviewPc colour;
    video_refresh(colour.resident);
    EXPECT_EQ(page_cell(colour.resident, 1, 0, 0), pc::linear(0xB800, 0x1000));
    // Row 3 column 4 is cell 244, or byte 488 (0x1E8), so on page 2 the address lies 0x21E8 bytes
    // into the segment.
    EXPECT_EQ(page_cell(colour.resident, 2, 3, 4), pc::linear(0xB800, 0x2000 + (3 * 80 + 4) * 2));
    // Rows and columns beyond the screen stay on the page's last cell.
    EXPECT_EQ(page_cell(colour.resident, 0, 30, 99), pc::linear(0xB800, (24 * 80 + 79) * 2));

    pc::MachineOptions mono;
    // The adapter has to be chosen before the machine is built, because ReviewPc hands the options
    // to its constructor.
    mono.video = pc::VideoAdapter::kMono;
    ReviewPc monochrome(mono);
    video_refresh(monochrome.resident);
    EXPECT_EQ(page_cell(monochrome.resident, 0, 0, 0), pc::linear(0xB000, 0));
}

TEST(HwCursorShow, MovesOnlyTheCrtcCursor) {
    ReviewPc pc;
    video_refresh(pc.resident);
    // The word is taken before the call and compared afterwards, so the test does not depend on
    // where booting left the BIOS cursor.
    uint16_t bios_cursor = pc::bios::read16(pc.machine.memory, pc::bios::kCursorPositions);
    hw_cursor_show(pc.resident, 3, 5);
    EXPECT_EQ(pc.crtc_cursor(), 3 * 80 + 5);
    EXPECT_EQ(pc::bios::read16(pc.machine.memory, pc::bios::kCursorPositions), bios_cursor);
}

TEST(TakeHwCursor, KeepsTheApplicationsPositionOnceUntilItIsGivenBack) {
    ReviewPc pc;
    pc.set_pc_cursor(10, 20);
    take_hw_cursor(pc.resident);
    // The hardware cursor now stands at row 2 column 2. Were that saved by the second take, giving
    // back would put it at cell 162 instead of the application's 820.
    hw_cursor_show(pc.resident, 2, 2);
    // A second take must not save the YARO cursor as the application's.
    take_hw_cursor(pc.resident);
    EXPECT_EQ(pc.resident.screen.saved_pc_row[0], 10);
    EXPECT_EQ(pc.resident.screen.saved_pc_col[0], 20);
    pc_cursor_give_back(pc.resident);
    EXPECT_EQ(pc.crtc_cursor(), 10 * 80 + 20);
    EXPECT_EQ(pc.resident.screen.pc_saved, 0);
}

TEST(LineSetup, TrimsToOneTrailingBlankAndCopiesTheLineBetweenGuards) {
    struct Case {
        const char* what;
        std::string line;
        // Column of the last cell that stays in the range: the first blank after the text, or 79
        // when the text fills the row and there is no blank to keep.
        int end_column;
        std::string copied;
    };
    const std::string full(80, 'x');
    // The blank that is kept is copied as it stands, not turned into a space, hence the 0xFA and
    // the NUL at the end of two results. The strings with NULs are built with a length, since a
    // plain literal would stop at the first one.
    const Case cases[] = {
        {"text then blanks keeps one blank", "abc", 3, "abc "},
        {"a full line keeps its last cell", full, 79, full},
        {"an empty line ends on its first cell", "", 0, " "},
        {"middle dots and 0xFF count as blank", "ab\xFA\xFF\xFA", 2, "ab\xFA"},
        {"NULs count as blank", std::string("ab\0\0", 4), 2, std::string("ab\0", 3)},
        {"inner blanks stay", "a  b", 4, "a  b "},
    };
    for (const Case& c : cases) {
        ReviewPc pc;
        pc.clear_screen();
        pc.write(4, 0, c.line);
        pc.yaro_at(4, 2);
        line_setup(pc.resident);
        const ScreenModel& screen = pc.resident.screen;
        const TextRange& range = pc.resident.text.range;
        EXPECT_EQ(range.text_start, pc.cell(4, 0)) << c.what;
        EXPECT_EQ(range.text_end, pc.cell(4, c.end_column)) << c.what;
        // The offset counts bytes from the left edge, two for a column, so column 2 gives 4. It is
        // not pulled back when the text ends before the cursor, as on the empty line, where the
        // range stops at column 0.
        EXPECT_EQ(screen.cursor_offset, 4) << c.what;
        EXPECT_EQ(copied_characters(screen), c.copied) << c.what;
        EXPECT_EQ(screen.line_copy[0], kLineGuard) << c.what;
        EXPECT_EQ(screen.line_copy[2], ' ') << c.what;
        EXPECT_EQ(screen.line_copy[static_cast<size_t>(screen.line_copy_last)], kLineGuard)
            << c.what;
        EXPECT_EQ(screen.line_copy[static_cast<size_t>(screen.line_copy_last - 1)], ' ') << c.what;
        EXPECT_EQ(screen.line_copy[static_cast<size_t>(screen.line_copy_last - 2)], ' ')
            << c.what << ": the last attribute is a blank";
    }
}

TEST(LineSetup, WorksInTheWindowAndOnTheActiveCursorsPage) {
    ReviewPc pc;
    pc.clear_screen();
    pc.write(6, 0, "0123456789abcdefghijklmnop");
    // Both pages have text on row 6, so reading the wrong page shows up as the wrong characters.
    pc.write(6, 0, "page one", 0x07, 1);
    ScreenModel& screen = pc.resident.screen;
    // Both window edges are inclusive: columns 10 to 19 are ten cells, 'a' to 'j'. All of them
    // hold text, so no trailing blank is added from column 20.
    screen.window_left = 10;
    screen.window_right = 19;
    pc.yaro_at(6, 12);
    line_setup(pc.resident);
    EXPECT_EQ(copied_characters(screen), "abcdefghij");
    EXPECT_EQ(pc.resident.text.range.text_start, pc.cell(6, 10));
    EXPECT_EQ(screen.cursor_offset, 4);

    screen.window_left = 0;
    screen.window_right = 79;
    screen.yaro_page = 1;
    set_yaro_position(pc.resident, 6, 0);
    line_setup(pc.resident);
    EXPECT_EQ(copied_characters(screen), "page one ");
    EXPECT_EQ(pc.resident.text.range.text_start, pc::linear(0xB800, 0x1000 + 6 * 160));
}

TEST(LineSetup, ACursorOutsideTheWindowReadsItsNearestColumn) {
    ReviewPc pc;
    pc.clear_screen();
    ScreenModel& screen = pc.resident.screen;
    screen.window_left = 10;
    screen.window_right = 19;
    // The PC cursor is where the application put it, frame or not.
    pc.set_pc_cursor(24, 79);
    // The YARO cursor is not active here, so line_setup works from the PC cursor, and it has to
    // pick up the new CRTC position itself. Column 79 is drawn in to 19, which gives (19 - 10) * 2
    // = 18; column 2 is drawn in to 10 and gives 0.
    line_setup(pc.resident);
    EXPECT_EQ(screen.cursor_offset, 18);
    pc.set_pc_cursor(24, 2);
    line_setup(pc.resident);
    EXPECT_EQ(screen.cursor_offset, 0);
    EXPECT_EQ(pc.resident.text.range.text_start, pc.cell(24, 10));
}

TEST(WordScans, FindTheWordAroundEveryCell) {
    struct Case {
        std::string line;
        int column;
        std::string word;
    };
    // A leading character such as '(' starts a word and a trailing one such as '+' ends it, so
    // "(a+b);" splits into "(a+" and "b);". A full stop, comma or colon joins between digits, as
    // in 3.14, but ends the word between letters, as in "a.b". The literals with 0xFA and 0xFF are
    // split because the hex escape would otherwise take in the "cd" after it.
    const Case cases[] = {
        {"x = (a+b);", 0, "x"},
        {"x = (a+b);", 2, "="},
        {"x = (a+b);", 4, "(a+"},
        {"x = (a+b);", 5, "(a+"},
        {"x = (a+b);", 6, "(a+"},
        {"x = (a+b);", 7, "b);"},
        {"x = (a+b);", 9, "b);"},
        {"pi is 3.14.", 6, "3.14."},
        {"pi is 3.14.", 10, "3.14."},
        {"pi is 3.14.", 3, "is"},
        {"a.b", 0, "a."},
        {"a.b", 1, "a."},
        {"a.b", 2, "b"},
        {"1,000 at 12:30", 2, "1,000"},
        {"1,000 at 12:30", 11, "12:30"},
        {"ab\xFA"
         "cd",
         1, "ab"},
        {"ab\xFF"
         "cd",
         4, "cd"},
        {"say \"hi\" now", 5, "\"hi\""},
        {"mail @home", 6, "@home"},
        {"#include <x>", 3, "#include"},
    };
    for (const Case& c : cases) {
        ReviewPc pc;
        pc.clear_screen();
        pc.write(0, 0, c.line);
        pc.yaro_at(0, c.column);
        line_setup(pc.resident);
        const ScreenModel& screen = pc.resident.screen;
        const int p = kLineCopyFirst + screen.cursor_offset;
        // The scans return the stops just outside the word, one cell of two bytes beyond either
        // end, so both are moved inward. For "x = (a+b);" at column 5 they stop on columns 3 and
        // 7, leaving 4 to 6, "(a+". The right stop is the 'b' of the next word, so a stop need not
        // be a blank.
        const int start = word_start_scan(screen.line_copy, p) + 2;
        const int end = word_end_scan(screen.line_copy, p) - 2;
        std::string word;
        for (int i = start; i <= end; i += 2)
            word += static_cast<char>(screen.line_copy[static_cast<size_t>(i)]);
        EXPECT_EQ(word, c.word) << c.line << " at column " << c.column;
    }
}

TEST(WordClassTable, GivesEachCharacterItsClasses) {
    EXPECT_EQ(word_class_table['a'], kWordCharacter);
    EXPECT_EQ(word_class_table['7'], kWordCharacter);
    EXPECT_EQ(word_class_table[0x01], kWordCharacter);
    EXPECT_EQ(word_class_table[0xB3], kWordCharacter);
    EXPECT_EQ(word_class_table[0x7F], kWordCharacter);
    // Quotes carry both classes: as word characters they can open a word and as trailing ones
    // close it, which keeps "hi" whole with its quotes in the scans above.
    EXPECT_EQ(word_class_table['"'], kWordCharacter | kWordTrailing);
    EXPECT_EQ(word_class_table['\''], kWordCharacter | kWordTrailing);
    EXPECT_EQ(word_class_table['.'], kWordTrailing | kWordJoiner);
    EXPECT_EQ(word_class_table[','], kWordTrailing | kWordJoiner);
    EXPECT_EQ(word_class_table[':'], kWordTrailing | kWordJoiner);
    EXPECT_EQ(word_class_table['('], kWordLeading);
    EXPECT_EQ(word_class_table['@'], kWordLeading);
    EXPECT_EQ(word_class_table['+'], kWordTrailing);
    // These are the same four codes that line_setup trims as blanks at the end of a line. A change
    // to one without the other would make the trim and the word scans disagree.
    for (uint8_t blank : {0x00, 0x20, 0xFA, 0xFF})
        EXPECT_EQ(word_class_table[blank], kWordBlank) << int{blank};
    // Every printable character has a class.
    for (unsigned c = 0x21; c < 0x7F; ++c) EXPECT_NE(word_class_table[c], 0) << c;
}

TEST(ClassifyCells, CountsSpacesAndGraphicsApart) {
    ReviewPc pc;
    pc.clear_screen();
    pc.write(2, 0, "a \xC4\x01\xFF~");
    // The end address is inclusive, so columns 0 to 5 are six cells. Just the space counts as a
    // blank; 0xC4, 0x01 and 0xFF are the three graphics. Here 0xFF is a graphic, although the word
    // classes treat it as a blank.
    CellCounts counts = classify_cells(pc.machine.memory, pc.cell(2, 0), pc.cell(2, 5));
    EXPECT_EQ(counts.cells, 6);
    EXPECT_EQ(counts.blanks, 1);
    EXPECT_EQ(counts.graphics, 3);
}

}  // namespace
}  // namespace controller
