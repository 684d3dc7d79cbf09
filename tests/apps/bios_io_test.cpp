/*
 * Draws, scrolls and reads keys through the BIOS of an emulated PC, then checks what really
 * changed in the machine. Each test gets a fresh machine from on_machine and does its work inside
 * machine.run. Results are read straight from video memory, the CRTC and the BIOS data area, so a
 * mistake in the code under test cannot hide itself. Drawing needs set_cursor first, because write
 * takes only a cell and a count.
 */
#include "apps/edit/bios_io.h"

#include <gtest/gtest.h>

#include <string>

#include "apps/edit/keys.h"
#include "pc/bios_data.h"
#include "pc/machine.h"

namespace apps::edit {
namespace {

// A text cell is two bytes, the character at the even offset and its attribute after it. Row 24,
// column 4 is cell 1924 and so offset 3848. A count that passes column 79 goes on into the next
// row.
std::string row_text(const pc::Machine& machine, int row, int column, int count) {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += static_cast<char>(machine.memory.read8(pc::linear(
            machine.video_segment(), static_cast<uint16_t>((row * 80 + column + n) * 2))));
    return text;
}

uint8_t attribute_at(const pc::Machine& machine, int row, int column) {
    return machine.memory.read8(
        pc::linear(machine.video_segment(), static_cast<uint16_t>((row * 80 + column) * 2 + 1)));
}

// Runs `body` on a machine that has been through its self test.
template <typename Body>
void on_machine(pc::VideoAdapter adapter, Body body) {
    pc::MachineOptions options;
    options.video = adapter;
    pc::Machine machine(options);
    // The machine lives only as long as this call, so the body has to finish its checks before it
    // returns.
    machine.run([&] { body(machine); });
}

TEST(BiosIo, DrawsThroughTheVideoBiosOnEveryAdapter) {
    for (pc::VideoAdapter adapter : {pc::VideoAdapter::kEga, pc::VideoAdapter::kMono}) {
        on_machine(adapter, [](pc::Machine& machine) {
            BiosVideo video(machine.cpu);
            // Taken before the first video call, so the comparison at the end covers all four
            // calls together.
            pc::Registers before = machine.cpu.regs;

            video.set_cursor(24, 5);
            video.write(Cell{'=', 0x70}, 3);
            video.set_cursor(3, 78);
            video.write(Cell{'z', 0x1E}, 1);

            // Columns 4 to 8 are read, one more on each side than the three cells written at 5 to
            // 7, so a write that starts early or runs on shows up.
            EXPECT_EQ(row_text(machine, 24, 4, 5), " === ");
            EXPECT_EQ(attribute_at(machine, 24, 5), 0x70);
            EXPECT_EQ(attribute_at(machine, 24, 7), 0x70);
            EXPECT_EQ(attribute_at(machine, 24, 8), 0x07);
            EXPECT_EQ(row_text(machine, 3, 78, 1), "z");
            EXPECT_EQ(attribute_at(machine, 3, 78), 0x1E);
            // The hardware cursor sits where it was put, not after the write.
            EXPECT_EQ(machine.crtc.cursor_address(), 3 * 80 + 78);
            EXPECT_EQ(pc::bios::cursor(machine.memory, 0), (pc::bios::CursorPosition{3, 78}));

            pc::Registers after = machine.cpu.regs;
            EXPECT_EQ(after.ax, before.ax);
            EXPECT_EQ(after.bx, before.bx);
            EXPECT_EQ(after.cx, before.cx);
            EXPECT_EQ(after.dx, before.dx);
            EXPECT_EQ(after.sp, before.sp);
        });
    }
}

TEST(BiosIo, ScrollsTheTextRowsOnly) {
    on_machine(pc::VideoAdapter::kEga, [](pc::Machine& machine) {
        BiosVideo video(machine.cpu);
        // Every row gets its own letter, 'A' on row 0 to 'Y' on row 24, so a row's text tells
        // where it came from.
        for (int row = 0; row < kScreenRows; ++row) {
            video.set_cursor(row, 0);
            video.write(Cell{static_cast<uint8_t>('A' + row), 0x07}, 2);
        }
        // A positive count moves text up: row 2's C arrives on row 0 and row 23's X on row 21,
        // while rows 22 and 23 come in blank. Row 24 lies outside the band and keeps its Y.
        video.scroll(0, kTextRows - 1, 2, kTextAttribute);
        EXPECT_EQ(row_text(machine, 0, 0, 2), "CC");
        EXPECT_EQ(row_text(machine, 21, 0, 2), "XX");
        EXPECT_EQ(row_text(machine, 22, 0, 2), "  ");
        EXPECT_EQ(row_text(machine, 23, 0, 2), "  ");
        EXPECT_EQ(row_text(machine, 24, 0, 2), "YY");

        video.scroll(0, kTextRows - 1, -1, kTextAttribute);
        EXPECT_EQ(row_text(machine, 0, 0, 2), "  ");
        EXPECT_EQ(row_text(machine, 1, 0, 2), "CC");
        EXPECT_EQ(row_text(machine, 24, 0, 2), "YY");

        // A count of zero blanks the whole band, which here takes in row 24 as well.
        video.scroll(0, kScreenRows - 1, 0, kTextAttribute);
        EXPECT_EQ(row_text(machine, 24, 0, 2), "  ");
        EXPECT_EQ(row_text(machine, 1, 0, 2), "  ");
    });
}

TEST(BiosIo, ReadsKeyWordsFromTheBiosBuffer) {
    on_machine(pc::VideoAdapter::kEga, [](pc::Machine& machine) {
        ASSERT_TRUE(pc::store_key(machine.memory, kKeyCtrlRight));
        ASSERT_TRUE(pc::store_key(machine.memory, pc::key_word(0x1E, 'a')));
        // Keys come out in the order they were stored, and the peek afterwards proves that reading
        // also removes them.
        EXPECT_EQ(read_key(machine.cpu), kKeyCtrlRight);
        EXPECT_EQ(read_key(machine.cpu), pc::key_word(0x1E, 'a'));
        EXPECT_FALSE(pc::peek_key(machine.memory).has_value());
    });
}

}  // namespace
}  // namespace apps::edit
