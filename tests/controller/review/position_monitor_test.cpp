// Position and monitor: the active and the inactive cursor's position with
// the page part, the spots added and removed by the monitor command, the
// 17-byte checksum, the one-spot-a-call check that reads the covering frame
// when a spot changes, and the recompute after a load.

#include "controller/review/position_monitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controller/commands/command_numbers.h"
#include "controller/review/frames.h"
#include "controller/review/screen_model.h"
#include "pc/bios_data.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::ReviewPc;
using testing::words;
using Words = std::vector<std::string>;

// Runs the position and monitor commands on a simulated PC, then drives the monitor check by hand,
// one call at a time. Toggling a spot stores its place in the settings table and its checksum in
// the resident monitor state; a later check compares the screen with that sum and, on a change,
// reads the frame that covers the spot. Entries and sums share an index, so they have to move
// together. The MonitorCheck fixture adds a small frame and two spots, and recomputes so that
// checking starts at spot 0.
class PositionMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        pc.clear_screen();
        frames_reset(pc.resident);
        monitor_clear(pc.resident);
    }
    MonitorTable& table() { return pc.resident.settings.monitor_table; }
    // Writes the BIOS active page byte directly; no video mode or page call is made.
    void show_page(int page) {
        pc.machine.memory.write8(pc::bios::address(pc::bios::kActivePage),
                                 static_cast<uint8_t>(page));
    }
    // Runs the monitor command at the active cursor and returns what it said: its name, the
    // position, then "on" or "off" when a spot was added or removed.
    Words toggle() {
        pc.run(command::kMonitor);
        return pc.spoken();
    }

    ReviewPc pc;
};

TEST_F(PositionMonitor, PositionSaysTheActiveCursorsRowAndColumnAndAPageThatIsNotShown) {
    struct Case {
        bool yaro;
        int yaro_page, shown_page, row, column;
        const char* said;
    };
    // Rows and columns are given from 0 and spoken from 1, so 11 and 79 become twelve and eighty.
    // A page is named in the two cases where the YARO page and the shown page differ, and it is
    // the page of the cursor being reported.
    const Case cases[] = {
        {true, 0, 0, 0, 0, "row 1 column 1"},
        // Numbers are read as numbers.
        {true, 1, 0, 11, 79, "row   twelve  column   eighty  page 1"},
        {false, 0, 0, 8, 3, "row 9 column 4"},
        {false, 0, 2, 5, 6, "row 6 column 7 page 2"},
    };
    for (const Case& c : cases) {
        show_page(c.shown_page);
        pc.resident.screen.yaro_page = static_cast<uint8_t>(c.yaro_page);
        pc.resident.screen.pc_saved = 0;
        set_yaro_active(pc.resident, c.yaro);
        if (c.yaro)
            set_yaro_position(pc.resident, c.row, c.column);
        else
            pc.set_pc_cursor(c.row, c.column);
        pc.run(command::kPosition);
        EXPECT_EQ(pc.spoken(), words({c.said}));
    }
}

TEST_F(PositionMonitor, InactivePositionSpeaksTheSavedApplicationCursorNotTheHardwareOne) {
    // The two cursors are set apart on purpose: once the YARO cursor has taken the hardware
    // cursor, a read from the hardware would give row 11, column 21 and not the application's row
    // 4, column 5.
    pc.set_pc_cursor(3, 4);
    pc.yaro_at(10, 20);
    yaro_show(pc.resident);  // the YARO cursor takes the hardware cursor
    // The hardware position is one linear cell number: 10 * 80 + 20 = 820.
    EXPECT_EQ(pc.crtc_cursor(), 10 * 80 + 20);
    pc.run(command::kInactivePosition);
    EXPECT_EQ(pc.spoken(), words({"row 4 column 5"}));
    EXPECT_TRUE(yaro_is_active(pc.resident)) << "switched back";
    pc.run(command::kPosition);
    EXPECT_EQ(pc.spoken(), words({"row   eleven  column   twenty 1"}));
}

TEST_F(PositionMonitor, HelpModeNamesThePositionCommandsAndMonitorSaysOnlyItsName) {
    pc.resident.modes.help_mode_flag = 0xFF;
    pc.yaro_at(2, 2);
    pc.run(command::kPosition);
    pc.run(command::kInactivePosition);
    EXPECT_EQ(pc.spoken(), (Words{"position ", "inactive position "}));
    // Monitor says its name first outside help mode too, so the missing position and the count of
    // 0 are what show that nothing was added.
    EXPECT_EQ(toggle(), words({"monitor "}));
    EXPECT_EQ(table().monitor_count, 0);
}

TEST_F(PositionMonitor, MonitorAddsASpotAtTheActiveCursorAndTheSameSpotAgainRemovesIt) {
    pc.yaro_at(1, 0);
    EXPECT_EQ(toggle(), (Words{"monitor ", "row 2 column 1", "on"}));
    ASSERT_EQ(table().monitor_count, 1);
    // The table keeps positions from 0, one less than the spoken row and column.
    EXPECT_EQ(table().spots[0].row, 1);
    EXPECT_EQ(table().spots[0].column, 0);
    EXPECT_EQ(toggle(), (Words{"monitor ", "row 2 column 1", "off"}));
    EXPECT_EQ(table().monitor_count, 0);
    // A freed slot is marked in its row field as well as dropped from the count.
    EXPECT_EQ(table().spots[0].row, kNoSpot);
}

TEST_F(PositionMonitor, QuietModeDoesNotSilenceMonitor) {
    // The same three phrases are expected as with the flag clear.
    pc.resident.modes.no_interrupt_mode = 0xFF;
    pc.yaro_at(1, 0);
    EXPECT_EQ(toggle(), (Words{"monitor ", "row 2 column 1", "on"}));
}

TEST_F(PositionMonitor, RemovingASpotMovesTheLaterOnesDownWithTheirSums) {
    // Each spot gets its own attribute, 1 to 3, which enters its checksum; the sums therefore
    // differ, and one left behind when the entries move down would be noticed.
    for (int column = 0; column < 3; ++column) {
        pc.write(5, column * 10, "x", static_cast<uint8_t>(column + 1));
        pc.yaro_at(5, column * 10);
        toggle();
    }
    const uint16_t third_sum = pc.resident.monitor.monitor_sums[2];
    pc.yaro_at(5, 0);
    toggle();
    ASSERT_EQ(table().monitor_count, 2);
    EXPECT_EQ(table().spots[0].column, 10);
    EXPECT_EQ(table().spots[1].column, 20);
    EXPECT_EQ(pc.resident.monitor.monitor_sums[1], third_sum);
    EXPECT_EQ(table().spots[2].row, kNoSpot);
    // The index equals the new count, one past the last spot, from where the next check starts
    // over at spot 0.
    EXPECT_EQ(pc.resident.monitor.monitor_next, 2);
}

TEST_F(PositionMonitor, TheThirtiethSpotBeepsAndAThirtyFirstIsRefused) {
    pc.beeps();
    // Fills 29 places, down column 0 and then into column 1, all different, since a repeated place
    // would remove a spot. The places used below are in column 8 and so are new.
    for (int i = 0; i < kMonitorSpots - 1; ++i) {
        pc.yaro_at(i % 25, i / 25);
        toggle();
    }
    EXPECT_TRUE(pc.beeps().empty());
    pc.yaro_at(4, 8);
    EXPECT_EQ(toggle(), (Words{"monitor ", "row 5 column 9", "on"}));
    std::vector<testing::Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].hz, 87u);
    EXPECT_NEAR(beeps[0].ticks, 2, 1);

    // The refused spot must leave the table the same byte for byte, not just the count.
    const MonitorTable before = table();
    pc.yaro_at(5, 8);
    EXPECT_EQ(toggle(), (Words{"monitor ", "row 6 column 9"})) << "no on: nothing was added";
    EXPECT_EQ(pc.beeps().size(), 1u);
    EXPECT_EQ(table().monitor_count, kMonitorSpots);
    EXPECT_EQ(std::memcmp(&before, &table(), sizeof before), 0);
    // A spot already in a full table is still removed.
    pc.yaro_at(4, 8);
    EXPECT_EQ(toggle().back(), "off");
    EXPECT_EQ(table().monitor_count, kMonitorSpots - 1);
}

TEST_F(PositionMonitor, TheChecksumTakesSeventeenBytesAndRunsIntoTheNextRow) {
    // Eight cells from the last four of row 3, then the ninth's character.
    pc.write(3, 76, "abcd", 0x10);
    pc.write(4, 0, "efgh", 0x20);
    // Nine characters and eight attributes make the 17 bytes: 458 for the cells of row 3, 538 for
    // those of row 4 and 32 for the blank, 1028 in all. Even 17 bytes of 255 come to 4335, which
    // fits in 16 bits.
    const uint16_t expected =
        'a' + 'b' + 'c' + 'd' + 4 * 0x10 + 'e' + 'f' + 'g' + 'h' + 4 * 0x20 + ' ';
    const MonitorSpot spot{3, 76};
    EXPECT_EQ(monitor_sum(pc.resident, spot, 0), expected);
    pc.write(4, 4, " ", 0x70);  // the ninth cell's attribute
    pc.write(4, 5, "Z");        // the tenth cell
    pc.write(3, 75, "Y");       // the cell before
    EXPECT_EQ(monitor_sum(pc.resident, spot, 0), expected);
    pc.write(4, 4, "!", 0x70);
    // "!" is 33 and a blank 32, so the sum goes up by one, to 1029.
    EXPECT_EQ(monitor_sum(pc.resident, spot, 0), expected - ' ' + '!');
}

class MonitorCheck : public PositionMonitor {
protected:
    // Frame 1 is the last ten columns of row 0 and is painted before the spots are set. Spot 0, at
    // column 78, takes in the last letter of "at noon"; spot 1, at row 9, lies outside frame 1 and
    // so belongs to frame 0.
    void SetUp() override {
        PositionMonitor::SetUp();
        pc.resident.settings.frame_table[1] = FrameRecord{1, 0, 70, 0, 79, 0};
        frames_rebuild(pc.resident);
        pc.write(0, 72, "at noon");
        pc.write(9, 0, "status");
        pc.yaro_at(0, 78);
        toggle();
        pc.yaro_at(9, 0);
        toggle();
        set_yaro_active(pc.resident, false);
        pc.spoken();
        // As after a load: the next check is spot 0's.
        monitor_recompute(pc.resident);
    }
};

TEST_F(MonitorCheck, AChangedSpotReadsTheFrameThatCoversItOnceForEachChange) {
    // With two spots, two calls make one full round, and neither spot has changed yet.
    monitor_check(pc.resident);
    monitor_check(pc.resident);
    EXPECT_TRUE(pc.spoken().empty());
    // The last letter, at column 78, turns from n to k, and that is what spot 0's sum picks up.
    // The phrase begins with two blanks because the frame starts at column 70 and the text at 72.
    pc.write(0, 72, "at dusk");
    monitor_check(pc.resident);  // spot 0, in frame 1
    EXPECT_EQ(pc.spoken(), words({"  at dusk "}));
    // These calls take spot 1 and then spot 0 again, which stays silent because its new sum was
    // stored when the change was read.
    monitor_check(pc.resident);
    monitor_check(pc.resident);
    EXPECT_TRUE(pc.spoken().empty()) << "the change was spoken once";
}

TEST_F(MonitorCheck, TheSpotsAreExaminedOneACallInTurn) {
    // Both spots change before the first call, so one phrase from it and 25 from the second, one
    // for each screen row, show that a call handles a single spot.
    pc.write(0, 79, "!");
    pc.write(9, 0, "S");
    monitor_check(pc.resident);  // spot 0
    Words first = pc.spoken();
    ASSERT_EQ(first.size(), 1u);
    monitor_check(pc.resident);  // spot 1: frame 0, the whole screen
    Words second = pc.spoken();
    ASSERT_EQ(second.size(), 25u);
    EXPECT_EQ(second[0], std::string(72, ' ') + "at noon! ") << "row 1 as a whole";
    EXPECT_EQ(second[9], "Status ");
    EXPECT_EQ(second[1], "blank");
}

TEST_F(MonitorCheck, NothingIsCheckedWhileTheMainMenuIsOpen) {
    pc.resident.menu_session.open = 0xFF;
    pc.write(0, 72, "at dusk");
    for (int i = 0; i < 4; ++i) monitor_check(pc.resident);
    EXPECT_TRUE(pc.spoken().empty());
    pc.resident.menu_session.open = 0;
    monitor_check(pc.resident);
    EXPECT_EQ(pc.spoken(), words({"  at dusk "}));
}

TEST_F(MonitorCheck, RecomputeTakesTheScreenAsItIsAndStartsAgainAtSpotZero) {
    pc.write(0, 72, "at dusk");
    pc.write(9, 0, "other ");
    monitor_recompute(pc.resident);
    // The index is left at the count, 2, and the next check wraps it to 0.
    EXPECT_EQ(pc.resident.monitor.monitor_next, 2);
    for (int i = 0; i < 4; ++i) monitor_check(pc.resident);
    EXPECT_TRUE(pc.spoken().empty());
    // The first change is made before the recompute and is absorbed by it; the second comes after
    // and is still to be found. Silence and then 25 rows shows that checking began at spot 0.
    pc.write(0, 79, "?");
    monitor_recompute(pc.resident);
    pc.write(9, 0, "x");
    monitor_check(pc.resident);
    EXPECT_TRUE(pc.spoken().empty()) << "spot 0 first, unchanged since the recompute";
    monitor_check(pc.resident);
    EXPECT_EQ(pc.spoken().size(), 25u);
}

TEST_F(MonitorCheck, ACountPastThirtyFromAFileIsTakenAsThirty) {
    // The table has room for kMonitorSpots entries, so a larger count would lead the recompute and
    // the checks past its end. The recompute cuts the stored count itself.
    table().monitor_count = 200;
    monitor_recompute(pc.resident);
    EXPECT_EQ(table().monitor_count, kMonitorSpots);
    // Forty calls are more than one round of thirty, so the index must have wrapped by the end.
    for (int i = 0; i < 40; ++i) monitor_check(pc.resident);
    EXPECT_LT(pc.resident.monitor.monitor_next, kMonitorSpots);
}

}  // namespace
}  // namespace controller

namespace controller {
namespace {

// Which page a changed spot is read on: the one its checksum is taken from,
// the active cursor's, whatever cursor was active when the menu last opened.
TEST_F(PositionMonitor, AChangedSpotIsReadOnThePageItsChecksumWasTakenFrom) {
    pc.resident.settings.frame_table[1] = FrameRecord{1, 3, 0, 3, 19, 0};
    frames_rebuild(pc.resident);
    show_page(0);
    pc.write(3, 0, "shown page", 0x07, 0);
    pc.write(3, 0, "page one", 0x07, 1);
    pc.resident.menu_session.yaro_active = 0;  // the PC cursor when the menu opened
    pc.resident.screen.yaro_page = 1;
    pc.yaro_at(3, 0);
    toggle();
    monitor_recompute(pc.resident);

    pc.write(3, 0, "shown again", 0x07, 0);
    for (int i = 0; i < 3; ++i) monitor_check(pc.resident);
    EXPECT_TRUE(pc.spoken().empty()) << "page 0 is not watched";

    pc.write(3, 0, "page two", 0x07, 1);
    monitor_check(pc.resident);
    EXPECT_EQ(pc.spoken(), words({"page two "}));
}

}  // namespace
}  // namespace controller
