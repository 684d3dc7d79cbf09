// Routing: the keys a route types for the application, step by step as the
// application's keyboard requests drive it, and how it ends: on the target,
// on a scrolled screen, or when the application does not move its cursor.

#include "controller/review/routing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller/commands/command_numbers.h"
#include "controller/review/reading.h"
#include "controller/review/screen_model.h"
#include "pc/bios_keyboard.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::Beep;
using testing::ReviewPc;
namespace keys = pc::keyboard_service;

// Scan codes of the arrow keys. They arrive in the high byte of a BIOS key word, which is the part
// act() is given.
constexpr uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D;

// An application with a text cursor that polls the keyboard (key status,
// then a read when a key is there) or waits in a read, and does with each
// arrow what `move` says.
struct Application {
    enum class Waits { kPolling, kReading };
    explicit Application(ReviewPc& machine) : pc(machine) {}
    ReviewPc& pc;
    int row = 0;
    int column = 0;
    Waits waits = Waits::kPolling;
    bool ignores_arrows = false;
    bool scrolls_at_bottom = false;  // Down on row 23 scrolls the text instead
    bool wraps_lines = false;        // Right at a line's end goes to the next line
    int jumps_to_row = -1;           // Down puts the cursor on this row (a menu's bar)
    std::vector<uint8_t> received;
    int polls_before_key = 0;  // key-status requests before the key it last got
    int polls = 0;

    void show() { pc.set_pc_cursor(row, column); }
    void scroll_text() {
        for (int r = 0; r < 23; ++r)
            for (int c = 0; c < 80; ++c)
                pc.machine.memory.write8(pc.cell(r, c), pc.machine.memory.read8(pc.cell(r + 1, c)));
        pc.write(23, 0, "a new line " + std::to_string(received.size()));
    }
    void act(uint8_t scan) {
        received.push_back(scan);
        if (ignores_arrows) return;
        if (scan == kDown && row == 23 && scrolls_at_bottom) return scroll_text();
        if (scan == kDown && jumps_to_row >= 0) {
            row = jumps_to_row;
            return show();
        }
        if (wraps_lines && scan == kRight && column == 79) {
            ++row;
            column = 0;
            return show();
        }
        if (scan == kUp) row = std::max(0, row - 1);
        if (scan == kDown) row = std::min(24, row + 1);
        if (scan == kLeft) column = std::max(0, column - 1);
        if (scan == kRight) column = std::min(79, column + 1);
        show();
    }
    // One keyboard request of the application, with the routing step the
    // keyboard hook makes for it; a little time passes as it does.
    void request() {
        if (waits == Waits::kPolling) {
            ++polls;
            if (pc.resident.route.route_active) route_step(pc.resident, keys::kStatus);
            if (!pc::peek_key(pc.machine.memory)) {
                for (int i = 0; i < 8; ++i) pc.machine.idle();
                return;
            }
        }
        if (pc.resident.route.route_active) route_step(pc.resident, keys::kRead);
        std::optional<pc::KeyWord> key = pc::peek_key(pc.machine.memory);
        if (!key) {
            for (int i = 0; i < 8; ++i) pc.machine.idle();
            return;
        }
        pc::KeyWord word = key_take(pc.resident);
        // As the keyboard hook hands an ordinary key over.
        pc_cursor_give_back(pc.resident);
        polls_before_key = polls;
        polls = 0;
        act(static_cast<uint8_t>(word >> 8));
    }
    // Requests until the route has ended (or a limit).
    int drive(int limit = 5000) {
        int n = 0;
        while (pc.resident.route.route_active && n < limit) {
            request();
            ++n;
        }
        return n;
    }
};

// The application starts at row 0, column 0 with its cursor shown. A test that changes row or
// column must call show() before the route starts, since the route goes by the cursor on the
// screen.
class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc.clear_screen();
        app.show();
    }
    ReviewPc pc;
    Application app{pc};
};

// From row 10, column 5 to row 12, column 40 takes 2 Downs and then 35 Rights, rows before
// columns. The 37 clicks and the arrival beep make 38 tones.
TEST_F(RoutingTest, RoutePcToYaroClicksDownTheScreenAndBeepsOnArrival) {
    app.row = 10;
    app.column = 5;
    app.show();
    pc.yaro_at(12, 40);
    pc.run(command::kRoutePcToYaro);
    EXPECT_EQ(pc.spoken(), std::vector<std::string>{"route p c to yaro "});
    EXPECT_FALSE(yaro_is_active(pc.resident)) << "the PC cursor becomes the active cursor";
    app.drive();

    std::vector<uint8_t> expected{kDown, kDown};
    expected.insert(expected.end(), 35, kRight);
    EXPECT_EQ(app.received, expected);
    std::vector<Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 38u);
    // The click's pitch follows the row the cursor is on, 500 - 15 x row: 350 on row 10, 335 on
    // row 11 and 320 on row 12, where it stays for all the moves to the right.
    EXPECT_EQ(beeps[0].hz, 350u);
    EXPECT_EQ(beeps[1].hz, 335u);
    for (size_t i = 2; i < 37; ++i) EXPECT_EQ(beeps[i].hz, 320u) << i;
    for (size_t i = 0; i < 37; ++i) EXPECT_LT(beeps[i].ticks, 0.5) << "a click, " << i;
    EXPECT_EQ(beeps[37].hz, 254u);
    EXPECT_NEAR(beeps[37].ticks, 2, 1);
    // When the route has ended, its paces are back at their normal values and it is no longer
    // marked audible, so the next route does not inherit them.
    EXPECT_EQ(pc.resident.route.route_vertical_pace, kVerticalPace);
    EXPECT_EQ(pc.resident.route.route_horizontal_pace, kHorizontalPace);
    EXPECT_EQ(pc.resident.route.route_audible, 0);
    EXPECT_EQ(pc.resident.reading.move_failed, 0);
}

TEST_F(RoutingTest, AnAudibleRouteWaitsForFiveKeyStatusRequestsBetweenKeys) {
    app.row = 3;
    app.show();
    pc.yaro_at(3, 4);
    pc.run(command::kRoutePcToYaro);
    // The first key goes with the first request, without waiting.
    app.request();
    EXPECT_EQ(app.received.size(), 1u);
    app.drive();
    EXPECT_EQ(app.received.size(), 4u);
    // The status request that found the key counts as one of the five.
    EXPECT_EQ(app.polls_before_key, 5);

    // An application blocked in a read gets each key at once.
    Application reader{pc};
    reader.waits = Application::Waits::kReading;
    reader.row = 3;
    reader.show();
    pc.yaro_at(3, 8);
    pc.run(command::kRoutePcToYaro);
    int requests = reader.drive();
    EXPECT_EQ(reader.received.size(), 8u);
    // Eight requests bring one key each, and the ninth finds the cursor on the target and ends the
    // route.
    EXPECT_EQ(requests, 9);
}

TEST_F(RoutingTest, BothCursorsOnOneCellEndAtOnceWithTheSuccessBeep) {
    app.row = 6;
    app.column = 6;
    app.show();
    pc.yaro_at(6, 6);
    pc.run(command::kRoutePcToYaro);
    app.drive();
    EXPECT_TRUE(app.received.empty());
    std::vector<Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].hz, 254u);
}

// One Right is sent from column 10 towards column 20 and the cursor does not move, so the route
// waits for the timeout and gives up without a second key.
TEST_F(RoutingTest, AnApplicationIgnoringArrowsFailsAfterTheHorizontalTimeout) {
    struct Case {
        const char* what;
        uint16_t emulation;
        uint16_t timeout;
    };
    const Case cases[] = {{"normal", 0, 18}, {"emulation", 0xFFFF, 54}};
    for (const Case& c : cases) {
        ReviewPc machine;
        Application ignoring{machine};
        ignoring.ignores_arrows = true;
        ignoring.column = 10;
        ignoring.show();
        ModeState& modes = machine.resident.mode_state;
        modes.emulation = c.emulation;
        modes.horizontal_route_timeout = c.timeout;
        // In the normal case the vertical limit of 8 is shorter than the horizontal 18, so the
        // measured wait shows that the horizontal one governs a move along the row.
        modes.vertical_route_timeout = c.emulation ? 54 : 8;
        route_start(machine.resident, kRouteRow, 0, 20);
        uint16_t started = tick_word(machine.resident);
        ignoring.drive();
        // The 16-bit subtraction stays right even if the tick word passes zero during the wait.
        uint16_t waited = static_cast<uint16_t>(tick_word(machine.resident) - started);
        EXPECT_EQ(ignoring.received, std::vector<uint8_t>{kRight}) << c.what;
        EXPECT_GE(waited, c.timeout) << c.what;
        // Time is checked when a request comes in, so the end may be noticed a little after the
        // limit.
        EXPECT_LE(waited, c.timeout + 2) << c.what;
        std::vector<Beep> beeps = machine.beeps();
        // The single tone is the failure beep. A route begun by route_start directly gives no
        // click for its key here.
        ASSERT_EQ(beeps.size(), 1u) << c.what;
        EXPECT_EQ(beeps[0].hz, 87u) << c.what;
        EXPECT_NEAR(beeps[0].ticks, 1, 0.9) << c.what;
        EXPECT_NE(machine.resident.reading.move_failed, 0) << c.what;
    }
}

TEST_F(RoutingTest, AnApplicationBlockedInAReadFailsAtOnceWhenItsKeyDidNotMoveTheCursor) {
    app.waits = Application::Waits::kReading;
    app.ignores_arrows = true;
    route_start(pc.resident, kRouteGrid, 5, 0);
    int requests = app.drive();
    // The first request delivers Down. The second comes back for another key with the cursor still
    // on row 0, which shows that the first had no effect, so no timeout is needed.
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(app.received, std::vector<uint8_t>{kDown});
    std::vector<Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].hz, 87u);
    EXPECT_NE(pc.resident.reading.move_failed, 0);
}

TEST_F(RoutingTest, InATerminalSessionAKeyStatusRequestIsTheApplicationWaitingForAKey) {
    // A menu parks its cursor on the button row and, after Down, on the
    // item's bar far above: the cursor is no nearer the row below.
    struct Case {
        const char* what;
        uint8_t terminal_session;
        uint16_t least_ticks;
        uint16_t most_ticks;
    };
    const Case cases[] = {{"without the switch: the timeout", 0, 8, 10},
                          {"terminal session: at once", 1, 0, 1}};
    for (const Case& c : cases) {
        ReviewPc machine;
        Application menu{machine};
        menu.row = 17;
        menu.jumps_to_row = 8;
        menu.show();
        machine.resident.mode_state.terminal_session = c.terminal_session;
        route_start(machine.resident, kRouteVertical, 18, 0);
        uint16_t started = tick_word(machine.resident);
        menu.drive();
        uint16_t waited = static_cast<uint16_t>(tick_word(machine.resident) - started);
        EXPECT_EQ(menu.received, std::vector<uint8_t>{kDown}) << c.what;
        EXPECT_GE(waited, c.least_ticks) << c.what;
        EXPECT_LE(waited, c.most_ticks) << c.what;
        EXPECT_NE(machine.resident.reading.move_failed, 0) << c.what;
    }
    // Keys of a route that makes progress go without waiting for the pace:
    // such a program asks only once its screen is drawn.
    ReviewPc machine;
    Application editor{machine};
    editor.row = 3;
    editor.show();
    machine.resident.mode_state.terminal_session = 1;
    route_start(machine.resident, kRouteGrid, 6, 0);
    editor.drive();
    EXPECT_EQ(editor.received, (std::vector<uint8_t>{kDown, kDown, kDown}));
    EXPECT_EQ(editor.polls_before_key, 1);
}

TEST_F(RoutingTest, AQuietVerticalRouteEndsWithoutABeepWhenTheApplicationScrolls) {
    // Differing rows make a scroll show in screen_signature. Rows 3, 12, 15 and 16 each gain 1
    // when the next number moves up, and row 19 loses 8 as "19" becomes "20", so the sum changes
    // by -4.
    for (int row = 0; row < 24; ++row) pc.write(row, 0, "text line " + std::to_string(row));
    app.waits = Application::Waits::kReading;
    app.scrolls_at_bottom = true;
    app.row = 23;
    app.show();
    pc.resident.reading.move_failed = 0;
    // Row 24 is never reached, because Down on row 23 scrolls the text. The scroll counts as the
    // move having worked, so move_failed stays 0.
    route_start(pc.resident, kRouteVertical, 24, 0);
    app.drive();
    EXPECT_EQ(app.received, std::vector<uint8_t>{kDown});
    EXPECT_FALSE(pc.resident.route.route_active);
    EXPECT_TRUE(pc.beeps().empty());
    EXPECT_EQ(pc.resident.reading.move_failed, 0);
}

TEST_F(RoutingTest, AVerticalRouteTakesTheColumnTheApplicationChose) {
    app.waits = Application::Waits::kReading;
    app.row = 4;
    app.column = 30;
    app.show();
    // Set beforehand so that the check at the end proves that a successful route clears it.
    pc.resident.reading.move_failed = 0xFF;
    route_start(pc.resident, kRouteVertical, 6, 70);
    app.drive();
    // Two Downs go from row 4 to row 6. Column 70 is not pursued: the cursor stays in column 30
    // and the route still succeeds.
    EXPECT_EQ(app.received, (std::vector<uint8_t>{kDown, kDown}));
    EXPECT_TRUE(pc.beeps().empty()) << "a quiet route";
    EXPECT_EQ(pc.resident.reading.move_failed, 0);
}

// The cursor goes from column 78 to 79, on to row 3, column 0, and then to column 1. This needs an
// application in which Right at the end of a line continues on the next one.
TEST_F(RoutingTest, ALinearRouteCrossesRowsWithLeftAndRight) {
    app.waits = Application::Waits::kReading;
    app.wraps_lines = true;
    app.row = 2;
    app.column = 78;
    app.show();
    route_start(pc.resident, kRouteLinear, 3, 1);
    app.drive();
    EXPECT_EQ(app.received, (std::vector<uint8_t>{kRight, kRight, kRight}));
    EXPECT_EQ(app.row, 3);
    EXPECT_EQ(app.column, 1);
    EXPECT_FALSE(pc.resident.route.route_active);
    EXPECT_EQ(pc.resident.reading.move_failed, 0);
}

TEST(ScreenSignature, SumsTheCharactersOfRows3_12_15_16And19) {
    ReviewPc pc;
    pc.clear_screen();
    const uint16_t blank = screen_signature(pc.resident);
    // Five rows of 80 blanks at 32 each give 12800, which fits in 16 bits.
    EXPECT_EQ(blank, static_cast<uint16_t>(5 * 80 * ' '));
    pc.write(12, 0, "!");  // one more than a blank
    EXPECT_EQ(screen_signature(pc.resident), static_cast<uint16_t>(blank + 1));
    pc.write(13, 0, "zzzz");  // not a signature row
    // "\x21" is "!", again one more than a blank. The changed attribute adds nothing, and column
    // 79 shows that the sum runs to the end of the row.
    pc.write(3, 79, "\x21", 0x4F);
    EXPECT_EQ(screen_signature(pc.resident), static_cast<uint16_t>(blank + 2));
}

TEST(CursorCommands, SwitchingNamesTheCursorAndChangeRouteSwapsTheStyle) {
    ReviewPc pc;
    pc.run(command::kCursorSwitch);
    EXPECT_TRUE(yaro_is_active(pc.resident));
    pc.run(command::kCursorSwitch);
    EXPECT_FALSE(yaro_is_active(pc.resident));
    pc.resident.modes.help_mode_flag = 0xFF;
    pc.run(command::kCursorSwitch);
    EXPECT_FALSE(yaro_is_active(pc.resident)) << "help mode only names it";
    pc.resident.modes.help_mode_flag = 0;
    pc.run(command::kChangeRoute);
    EXPECT_EQ(pc.resident.settings.reading.route_style, kRouteControls);
    pc.run(command::kChangeRoute);
    EXPECT_EQ(pc.resident.settings.reading.route_style, kRouteSingles);
    // Help mode speaks the name of the cursor the command would switch to, which gives the third
    // entry. Change route speaks its label first and the new style as a second utterance.
    EXPECT_EQ(pc.spoken(),
              (std::vector<std::string>{"yaro cursor ", "p c cursor ", "yaro cursor ",
                                        "change route ", "controls", "change route ", "singles"}));
}

TEST(CursorCommands, YaroToPcAndBackHandTheHardwareCursorOver) {
    ReviewPc pc;
    pc.set_pc_cursor(7, 33);
    pc.run(command::kRouteYaroToPc);
    EXPECT_TRUE(yaro_is_active(pc.resident));
    EXPECT_EQ(yaro_row(pc.resident.screen), 7);
    EXPECT_EQ(yaro_col(pc.resident.screen), 33);
    pc.run(command::kLineUp);
    EXPECT_EQ(pc.crtc_cursor(), 6 * 80 + 33) << "the hardware cursor shows the YARO cursor";
    pc.run(command::kPcCursor);
    EXPECT_FALSE(yaro_is_active(pc.resident));
    EXPECT_EQ(pc.crtc_cursor(), 7 * 80 + 33) << "and goes back to the application";
    EXPECT_EQ(pc.resident.screen.pc_saved, 0);
}

}  // namespace
}  // namespace controller
