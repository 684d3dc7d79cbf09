/*
 * Checks the clock in two steps: a BIOS tick count becomes a time of day and then eight
 * characters, and those characters are drawn at the right end of the top text row. The drawing
 * tests need no whole machine, only a Memory. set_mode fills in the BIOS variables for mode, width
 * and page start, which must be done before show_time, since the place of the clock follows from
 * them. The tests then read video memory back, including cells that must stay as they were.
 */
#include "apps/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/bios_video.h"

namespace apps {
namespace {

// The eight characters have no terminating zero, so the string is built from the array's two ends.
std::string text(std::array<char, 8> characters) {
    return std::string(characters.begin(), characters.end());
}

struct TickCase {
    uint32_t ticks;
    const char* shown;
};

TEST(Clock, TicksAfterMidnightAsTimeOfDay) {
    // The timer ticks 18.2065 times a second: 65543.4 ticks an hour.
    const std::vector<TickCase> cases = {
        {0, "00:00:00"},      {18, "00:00:00"},       {19, "00:00:01"},       {1092, "00:00:59"},
        {1093, "00:01:00"},   {65543, "00:59:59"},    {65544, "01:00:00"},    {786521, "11:59:59"},
        {786522, "12:00:00"}, {0x1800AF, "23:59:59"}, {0x1800B0, "23:59:59"},
    };
    // Seconds are rounded down: 18 ticks are 0.99 s and still show 0, 19 are 1.04 s and show 1.
    // The last case, 0x1800B0, is the BIOS's count for a full day and must stay at 23:59:59
    // instead of reaching 24:00:00.
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(text(format_time(time_of_day(c.ticks))), c.shown);
    }
    EXPECT_EQ(text(format_time({9, 5, 7})), "09:05:07");
    EXPECT_EQ(text(format_time({23, 59, 0})), "23:59:00");
}

class ShowTime : public ::testing::Test {
  protected:
    void set_mode(uint8_t mode, uint16_t columns, uint16_t page_start) {
        pc::bios::write8(memory, pc::bios::kVideoMode, mode);
        pc::bios::write16(memory, pc::bios::kVideoColumns, columns);
        pc::bios::write16(memory, pc::bios::kVideoPageStart, page_start);
    }
    // Steps two bytes at a time to pass over the attributes.
    std::string characters(uint32_t address, int count) {
        std::string shown;
        for (int n = 0; n < count; ++n)
            shown += static_cast<char>(memory.read8(address + 2 * uint32_t(n)));
        return shown;
    }

    pc::Memory memory;
};

TEST_F(ShowTime, WritesTheLastEightColumnsOfRowZero) {
    set_mode(pc::video::kColourText, 80, 0);
    uint32_t row0 = pc::linear(pc::kColourVideoSegment, 0);
    // The filler starts two columns left of the clock, so the two x's that remain show where it
    // begins: 80 - 8 = 72.
    for (int column = 70; column < 80; ++column)
        memory.write16(row0 + 2 * uint32_t(column), 0x1E00 | 'x');
    show_time(memory, {12, 34, 56});
    EXPECT_EQ(characters(row0 + 2 * 70, 10), "xx12:34:56");
    // The colours stay the application's.
    EXPECT_EQ(memory.read8(row0 + 2 * 72 + 1), 0x1E);
    EXPECT_EQ(memory.read8(row0 + 2 * 79 + 1), 0x1E);
    // The first cell of the next row must stay untouched.
    EXPECT_EQ(memory.read8(row0 + 2 * 80), 0);
}

TEST_F(ShowTime, FollowsTheAdapterThePageAndTheWidth) {
    set_mode(pc::video::kMonoText, 80, 0);
    show_time(memory, {1, 2, 3});
    EXPECT_EQ(characters(pc::linear(pc::kMonoVideoSegment, 2 * 72), 8), "01:02:03");
    EXPECT_EQ(memory.read8(pc::linear(pc::kColourVideoSegment, 2 * 72)), 0);

    // Page 1 starts 0x1000 bytes into the segment. The same place on page 0 must stay zero.
    set_mode(pc::video::kColourText, 80, 0x1000);  // page 1
    show_time(memory, {4, 5, 6});
    EXPECT_EQ(characters(pc::linear(pc::kColourVideoSegment, 0x1000 + 2 * 72), 8), "04:05:06");
    EXPECT_EQ(memory.read8(pc::linear(pc::kColourVideoSegment, 2 * 72)), 0);

    // On 40 columns the clock starts at column 32, byte offset 64.
    set_mode(1, 40, 0);  // 40 x 25 text
    show_time(memory, {7, 8, 9});
    EXPECT_EQ(characters(pc::linear(pc::kColourVideoSegment, 2 * 32), 8), "07:08:09");
}

TEST_F(ShowTime, LeavesGraphicsModesAlone) {
    set_mode(4, 40, 0);  // 320 x 200
    show_time(memory, {12, 0, 0});
    // These 160 bytes are as long as an 80-column text row, so they cover the clock's place at
    // either width.
    for (uint32_t offset = 0; offset < 160; ++offset)
        EXPECT_EQ(memory.read8(pc::linear(pc::kColourVideoSegment, static_cast<uint16_t>(offset))),
                  0);
}

}  // namespace
}  // namespace apps
