// The video BIOS: the teletype through the vector table, the cursor in the
// data area and in the CRTC, scrolling, cell writes, and what each adapter
// answers.

#include "pc/bios_video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pc/bios_machine.h"

namespace pc {
namespace {

using bios_test::ax_of;
using bios_test::BootedMachine;

// Cell addresses in the helpers use this width, so in a 40-column mode they are right for row 0
// alone.
constexpr uint16_t kColumns = 80;

// Shared helpers for the video tests. The default options give an EGA; derived fixtures pass
// another adapter and keep the same helpers.
class VideoTest : public ::testing::Test {
  protected:
    explicit VideoTest(MachineOptions options = {}) : pc(options) {}

    // Reads video memory directly, without the BIOS. A cell is a word with the character in the
    // low byte and the attribute in the high byte; pages lie 0x1000 bytes apart. Row 5, column 10
    // on page 0 is at offset (5 * 80 + 10) * 2 = 820.
    uint16_t cell(int row, int column, int page = 0) const {
        uint32_t base = linear(pc.machine.video_segment(), static_cast<uint16_t>(page * 0x1000));
        return pc.machine.memory.read16(base + (row * kColumns + column) * 2);
    }
    // Writes page 0 behind the BIOS's back, so the cursor doesn't move.
    void put_cell(int row, int column, uint16_t value) {
        pc.machine.memory.write16(
            linear(pc.machine.video_segment(), 0) + (row * kColumns + column) * 2, value);
    }
    std::string row_text(int row, int length) const {
        std::string text;
        for (int column = 0; column < length; ++column)
            text += static_cast<char>(cell(row, column) & 0xFF);
        return text;
    }
    // The page goes in BH, the row in DH and the column in DL: row 5, column 10 is DX = 0x050A.
    void set_cursor(int row, int column, int page = 0) {
        pc.call(kVideoInterrupt, ax_of(video::kSetCursor), static_cast<uint16_t>(page << 8), 0,
                static_cast<uint16_t>((row << 8) | column));
    }
    // This is the position in the data area; the CRTC's own cursor is checked separately.
    bios::CursorPosition cursor(int page = 0) const {
        return bios::cursor(pc.machine.memory, page);
    }
    // One INT 10h for each character, with BX = 0 throughout.
    void teletype(const std::string& text) {
        for (char c : text)
            pc.call(kVideoInterrupt, ax_of(video::kTeletype, static_cast<uint8_t>(c)));
    }

    BootedMachine pc;
};

TEST_F(VideoTest, TeletypeWritesThroughInt10hSoAHookSeesEveryCharacter) {
    struct Call {
        uint8_t ah, al;
        uint16_t dx;
    };
    std::vector<Call> calls;
    Cpu& cpu = pc.machine.cpu;
    // The old vector must be read before the hook is installed, or the hook would chain to itself.
    FarPtr previous = cpu.vector(kVideoInterrupt);
    cpu.set_vector(kVideoInterrupt,
                   pc.code.add(
                       "video hook",
                       [&] {
                           // Recorded before the call is passed on, while the registers still hold
                           // what the caller asked for.
                           calls.push_back({cpu.regs.ah(), cpu.regs.al(), cpu.regs.dx});
                           cpu.interrupt_to(previous);
                       },
                       NativeExit::kIret));

    teletype("Hi\r\n");

    std::string written;
    std::vector<uint16_t> moves;
    // The hook also sees the outer teletype calls; just the character writes and cursor moves made
    // inside them are kept.
    for (const Call& call : calls) {
        if (call.ah == video::kWriteChar) written += static_cast<char>(call.al);
        if (call.ah == video::kSetCursor) moves.push_back(call.dx);
    }
    EXPECT_EQ(written, "Hi");
    // DX after each character: 'H' to column 1, 'i' to column 2, carriage return to column 0, line
    // feed to row 1.
    EXPECT_EQ(moves, (std::vector<uint16_t>{0x0001, 0x0002, 0x0000, 0x0100}));
    EXPECT_EQ(row_text(0, 3), "Hi ");
    EXPECT_EQ(cursor(), (bios::CursorPosition{1, 0}));
}

// Teletype makes further INT 10h calls with registers of their own, so it has to restore the
// caller's values before it returns.
TEST_F(VideoTest, TeletypeLeavesTheCallersRegisters) {
    Registers& r = pc.call(kVideoInterrupt, ax_of(video::kTeletype, 'x'), 0x1234, 0x5678, 0x9ABC);
    EXPECT_EQ(r.ax, ax_of(video::kTeletype, 'x'));
    EXPECT_EQ(r.bx, 0x1234);
    EXPECT_EQ(r.cx, 0x5678);
    EXPECT_EQ(r.dx, 0x9ABC);
}

TEST_F(VideoTest, TeletypeControlCharacters) {
    teletype("abc\b");
    EXPECT_EQ(cursor(), (bios::CursorPosition{0, 2}));
    EXPECT_EQ(row_text(0, 3), "abc") << "backspace moves without erasing";
    teletype("\r\b");
    EXPECT_EQ(cursor(), (bios::CursorPosition{0, 0})) << "backspace stops at the left edge";
    // A line feed changes the row and not the column; the column is 0 here because of the carriage
    // return before.
    teletype("\n\n");
    EXPECT_EQ(cursor(), (bios::CursorPosition{2, 0}));
    teletype("\a");
    EXPECT_EQ(cursor(), (bios::CursorPosition{2, 0}));
    EXPECT_EQ(cell(2, 0), 0x0720) << "the bell writes nothing";
    // An assertion that stops the test, since the next line indexes the first tone.
    ASSERT_EQ(pc.machine.speaker.tones().size(), 1u);
    EXPECT_GT(pc.machine.speaker.tones()[0].end, pc.machine.speaker.tones()[0].start);
}

TEST_F(VideoTest, TeletypeWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
    // Column 0 reads 'A' to 'Y' down the 25 rows, so each row can be recognized after it moves.
    for (int row = 0; row < 25; ++row)
        put_cell(row, 0, static_cast<uint16_t>(0x0700 | ('A' + row)));
    put_cell(24, 0, 0x1E00 | 'Y');  // the last row's attribute is taken for the new line
    set_cursor(24, 79);

    // Writing in the last column of the last row wraps to column 0 and then scrolls. The fill
    // attribute comes from that column, 1E, and not from column 79 where the 'z' was written.
    teletype("z");

    EXPECT_EQ(cursor(), (bios::CursorPosition{24, 0}));
    EXPECT_EQ(cell(23, 79) & 0xFF, 'z');
    EXPECT_EQ(cell(0, 0) & 0xFF, 'B') << "the top row scrolled away";
    EXPECT_EQ(cell(23, 0), 0x1E00 | 'Y');
    EXPECT_EQ(cell(24, 0), 0x1E20) << "a blank line with the attribute under the cursor";
    EXPECT_EQ(cell(24, 79), 0x1E20);

    teletype("\n");
    EXPECT_EQ(cell(22, 0), 0x1E00 | 'Y') << "a line feed on the bottom row scrolls too";
    EXPECT_EQ(cursor(), (bios::CursorPosition{24, 0}));
}

TEST_F(VideoTest, CrtcCursorRegistersFollowTheActivePagesCursor) {
    Crtc& crtc = pc.machine.crtc;
    set_cursor(5, 10);
    // The CRTC counts cells, not bytes, so no factor of two appears: 5 * 80 + 10 = 410.
    EXPECT_EQ(crtc.cursor_address(), 5 * 80 + 10);
    teletype("ab");
    EXPECT_EQ(crtc.cursor_address(), 5 * 80 + 12);

    set_cursor(7, 7, 1);  // a page not shown: the CRTC stays
    EXPECT_EQ(crtc.cursor_address(), 5 * 80 + 12);
    EXPECT_EQ(cursor(1), (bios::CursorPosition{7, 7}));

    pc.call(kVideoInterrupt, ax_of(video::kSelectPage, 1));
    EXPECT_EQ(pc.data8(bios::kActivePage), 1);
    // The same page start in two units: 0x1000 bytes in the data area, 0x0800 cells in the CRTC.
    EXPECT_EQ(pc.data16(bios::kVideoPageStart), 0x1000);
    EXPECT_EQ(crtc.start_address(), 0x0800);
    EXPECT_EQ(crtc.cursor_address(), 0x0800 + 7 * 80 + 7);

    // BH is 0 in this call, yet the character lands on page 1: teletype follows the active page.
    teletype("c");  // on the active page
    EXPECT_EQ(cell(7, 7, 1) & 0xFF, 'c');
    EXPECT_EQ(crtc.cursor_address(), 0x0800 + 7 * 80 + 8);

    Registers& r = pc.call(kVideoInterrupt, ax_of(video::kGetCursor), 0x0100);
    // Row 7, column 8, one past the 'c'; CX carries the cursor shape.
    EXPECT_EQ(r.dx, 0x0708);
    EXPECT_EQ(r.cx, 0x0607);
}

TEST_F(VideoTest, CursorShapeGoesToCrtcRegisters10And11) {
    // CH gives the first scan line and CL the last; bit 5 of CH turns the cursor off. The data
    // area keeps the word as it was passed.
    pc.call(kVideoInterrupt, ax_of(video::kSetCursorShape), 0, 0x2000);  // hidden
    EXPECT_TRUE(pc.machine.crtc.cursor_hidden());
    EXPECT_EQ(pc.data16(bios::kCursorShape), 0x2000);
    pc.call(kVideoInterrupt, ax_of(video::kSetCursorShape), 0, 0x0607);
    EXPECT_FALSE(pc.machine.crtc.cursor_hidden());
    EXPECT_EQ(pc.machine.crtc.reg(crtc::kCursorEnd), 0x07);
}

TEST_F(VideoTest, ScrollWindowUpDownAndClear) {
    // Each row is filled with its own letter, 'a' to 'f', so a row's text tells where it came
    // from.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column)
            put_cell(row, column, static_cast<uint16_t>(0x0700 | ('a' + row)));
    // Window rows 1-4, columns 1-3.
    pc.call(kVideoInterrupt, ax_of(video::kScrollUp, 2), 0x4F00, 0x0101, 0x0403);
    // Window rows 1-4 held b, c, d, e. Up by two, d and e land in rows 1 and 2, and rows 3 and 4
    // become blanks with attribute 4F from BH. Columns 0, 4 and 5 keep their letters.
    EXPECT_EQ(row_text(1, 6), "bdddbb");
    EXPECT_EQ(row_text(2, 6), "ceeecc");
    EXPECT_EQ(cell(3, 1), 0x4F20);
    EXPECT_EQ(cell(4, 3), 0x4F20);
    EXPECT_EQ(cell(4, 4) & 0xFF, 'e') << "outside the window";
    EXPECT_EQ(row_text(5, 6), "ffffff");

    // Rows 0-2 move down one: row 0 is blanked, and the old row 2 falls out of the window.
    pc.call(kVideoInterrupt, ax_of(video::kScrollDown, 1), 0x0700, 0x0000, 0x0205);
    EXPECT_EQ(row_text(0, 6), "      ");
    EXPECT_EQ(row_text(1, 6), "aaaaaa");
    EXPECT_EQ(row_text(2, 6), "bdddbb");

    // A count of 0 blanks the whole window.
    pc.call(kVideoInterrupt, ax_of(video::kScrollUp, 0), 0x1700, 0x0000,
            0xFFFF);  // clear, clipped to the screen
    EXPECT_EQ(cell(0, 0), 0x1720);
    EXPECT_EQ(cell(24, 79), 0x1720);
}

TEST_F(VideoTest, CellWritesAndReads) {
    set_cursor(3, 78);
    // Three cells from column 78 are columns 78 and 79 of row 3 and column 0 of row 4. BL = 1F is
    // the attribute.
    pc.call(kVideoInterrupt, ax_of(video::kWriteCell, 'x'), 0x001F, 3);
    EXPECT_EQ(cell(3, 78), 0x1F78);
    EXPECT_EQ(cell(4, 0), 0x1F78) << "a count past the row goes on into the next";
    EXPECT_EQ(cursor(), (bios::CursorPosition{3, 78})) << "the cursor stays";

    // BL is 0 here, so a write that used it would show as 0x0079.
    pc.call(kVideoInterrupt, ax_of(video::kWriteChar, 'y'), 0x0000, 1);
    EXPECT_EQ(cell(3, 78), 0x1F79) << "function 0Ah keeps the attribute";
    EXPECT_EQ(pc.call(kVideoInterrupt, ax_of(video::kReadCell)).ax, 0x1F79);
}

TEST_F(VideoTest, GetModeAndSetModeClearTheScreen) {
    Registers& r = pc.call(kVideoInterrupt, ax_of(video::kGetMode));
    EXPECT_EQ(r.al(), video::kColourText);
    EXPECT_EQ(r.ah(), 80);
    EXPECT_EQ(r.bh(), 0);

    teletype("text");
    // Leaves page 0 first, so that the return to it by the mode set can be seen.
    pc.call(kVideoInterrupt, ax_of(video::kSelectPage, 2));
    pc.call(kVideoInterrupt, ax_of(video::kSetMode, 1));  // 40 x 25
    EXPECT_EQ(pc.data16(bios::kVideoColumns), 40);
    // 40 * 25 cells take 2000 bytes, which fit a page of 0x0800.
    EXPECT_EQ(pc.data16(bios::kVideoPageSize), 0x0800);
    EXPECT_EQ(pc.data8(bios::kActivePage), 0);
    EXPECT_EQ(cursor(), (bios::CursorPosition{0, 0}));
    EXPECT_EQ(cell(0, 0), 0x0720);
    EXPECT_EQ(pc.machine.crtc.cursor_address(), 0);

    // Back to 80 columns before text is read with the helpers.
    pc.call(kVideoInterrupt, ax_of(video::kSetMode, video::kColourText));
    teletype("kept");
    pc.call(kVideoInterrupt, ax_of(video::kSetMode, video::kColourText | video::kKeepMemory));
    EXPECT_EQ(row_text(0, 4), "kept") << "the EGA keeps video memory when bit 7 asks for it";
    // Bit 7 stays in the mode number that is read back.
    EXPECT_EQ(pc.call(kVideoInterrupt, ax_of(video::kGetMode)).al(),
              video::kColourText | video::kKeepMemory);
}

TEST_F(VideoTest, EgaAnswersItsInformationCalls) {
    Registers& info =
        pc.call(kVideoInterrupt, ax_of(video::kAlternateSelect), video::kEgaInformation);
    // How programs tell an EGA is present: memory code 0-3, display 0-1, switches below 12.
    EXPECT_LE(info.bl(), 3);
    EXPECT_EQ(info.bh(), 0) << "a colour display";
    EXPECT_LT(info.cl(), 12);

    Registers& font = pc.call(kVideoInterrupt,
                              ax_of(video::kCharacterGenerator, video::kFontInformation), 0, 0, 0);
    EXPECT_EQ(font.dl(), 24) << "rows - 1";
    // CX is the height of a character in scan lines.
    EXPECT_EQ(font.cx, 14);
}

// The same helpers on a machine with a CGA.
class CgaTest : public VideoTest {
  protected:
    CgaTest() : VideoTest(MachineOptions{VideoAdapter::kCga}) {}
};

TEST_F(CgaTest, HasNoEgaCallsAndFourPages) {
    EXPECT_EQ(pc.call(kVideoInterrupt, ax_of(video::kAlternateSelect), video::kEgaInformation).bl(),
              video::kEgaInformation)
        << "BL stays 10h: no EGA";
    // DL starts as 0x77 so that a call that does nothing can be told from one that answers.
    EXPECT_EQ(pc.call(kVideoInterrupt, ax_of(video::kCharacterGenerator, video::kFontInformation),
                      0, 0, 0x0077)
                  .dl(),
              0x77)
        << "no character generator to ask";
    // Page 4 would start at 4 * 0x1000 = 0x4000, just past the 16 KiB, so the request changes
    // nothing; page 3 is the last that fits.
    pc.call(kVideoInterrupt, ax_of(video::kSelectPage, 4));
    EXPECT_EQ(pc.data8(bios::kActivePage), 0) << "16 KiB hold four 80-column pages";
    pc.call(kVideoInterrupt, ax_of(video::kSelectPage, 3));
    EXPECT_EQ(pc.data8(bios::kActivePage), 3);
}

class MonoTest : public VideoTest {
  protected:
    MonoTest() : VideoTest(MachineOptions{VideoAdapter::kMono}) {}
};

TEST_F(MonoTest, TextAtB000AndCursorInTheMonochromeCrtc) {
    EXPECT_EQ(pc.call(kVideoInterrupt, ax_of(video::kGetMode)).al(), video::kMonoText);
    EXPECT_EQ(pc.data16(bios::kCrtcPort), kCrtcMonoIndex);
    teletype("ok");
    // Characters are at even offsets, with their attributes between them.
    EXPECT_EQ(pc.machine.memory.read8(linear(kMonoVideoSegment, 0)), 'o');
    EXPECT_EQ(pc.machine.memory.read8(linear(kMonoVideoSegment, 2)), 'k');
    // A cleared screen would hold 0x20 here, so 0 shows that not even the mode set wrote to the
    // colour segment.
    EXPECT_EQ(pc.machine.memory.read8(linear(kColourVideoSegment, 0)), 0) << "nothing at B800";
    EXPECT_EQ(pc.machine.crtc.cursor_address(), 2);

    pc.call(kVideoInterrupt, ax_of(video::kSetMode, video::kColourText));
    EXPECT_EQ(pc.data8(bios::kVideoMode), video::kMonoText)
        << "the monochrome adapter has mode 7 only";
    EXPECT_EQ(pc.data16(bios::kCursorShape), 0x0B0C);
}

}  // namespace
}  // namespace pc
