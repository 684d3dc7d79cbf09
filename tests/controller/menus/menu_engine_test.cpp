/*
 * Runs the menu engine on a simulated PC and checks the four-row box at the top of the screen, the
 * keys that choose, go back or leave, and what is spoken and beeped. An engine call that waits for
 * a key returns only once it has one, so keys are queued in the BIOS buffer beforehand or from
 * pc.watch.each, a callback that runs while the simulated machine is inside the call. Afterwards
 * the tests read characters and attributes back from video memory and compare speech and beeps.
 * Every test builds its own MenuPc, so no screen or key carries over.
 */
#include "controller/menus/menu_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "controller/commands/command_numbers.h"
#include "tests/controller/menus/menus_test_support.h"

namespace controller {
namespace {

using namespace controller::testing;

constexpr MenuTitle kTitle = menu_title(4, " Test Menu Title 12 ", 5);
// An item begins with its place in kLine, counted from 1, and its length. The line is drawn from
// screen column 2, so an item's column is its place plus 1: Beta, at 8 with length 4, fills
// columns 9 to 12.
constexpr std::array<MenuItem, 3> kItems{{
    {1, 5, 'A', "First help"},
    {8, 4, 'B', "Second help"},
    {14, 5, 'C', "Third help"},
}};
constexpr const char* kLine = "Alpha  Beta  Gamma";

// The double-line border in code page 437: two corners and 78 bars make up the 80 columns.
const std::string kTop = "\xC9" + std::string(78, '\xCD') + "\xBB";

struct Display {
    const char* name;
    pc::VideoAdapter adapter;
    uint8_t box;
    uint8_t highlight;
    uint8_t message;
};

class MenuBox : public ::testing::TestWithParam<Display> {};

TEST_P(MenuBox, DrawsTheBoxHighlightsAndPutsTheRowsBack) {
    const Display& display = GetParam();
    MenuPc pc({display.adapter});
    // An application's rows under the box, in colours of their own.
    for (int r = 0; r < 4; ++r)
        pc.write(r, 0, std::string(80, static_cast<char>('a' + r)), 0x1E + r);
    // Texts, item and help line must be in place before menu_redraw, which draws the box from
    // them. The highlight then recolours the selected item's cells.
    menu_set_texts(pc.resident, kTitle.data(), kLine);
    menu_select_item(pc.resident, kItems[1]);
    pc.resident.menus.frame.help_line = "The help";
    menu_redraw(pc.resident, kRedrawAll);
    menu_highlight(pc.resident, true);

    std::string top = kTop;
    // The title takes 31 cells from column 22: 20 characters of text, 4 and 5 bars, and the two
    // end pieces. Any other length would make the expected row something other than 80 cells.
    top.replace(22, 31, kTitle.data());
    EXPECT_EQ(pc.row(0), top);
    EXPECT_EQ(pc.row(1), "\xBA Alpha  Beta  Gamma" + std::string(59, ' ') + "\xBA");
    EXPECT_EQ(pc.row(2), "\xBA The help" + std::string(69, ' ') + "\xBA");
    EXPECT_EQ(pc.row(3), std::string("\xC8").append(78, '\xCD').append("\xBC"));
    for (int c : {0, 5, 79}) EXPECT_EQ(pc.attribute(0, c), display.box);
    // Columns 8 and 13 are the blanks either side of Beta, so the highlight must stop exactly at
    // the word.
    EXPECT_EQ(pc.attribute(1, 8), display.box);
    for (int c = 9; c <= 12; ++c) EXPECT_EQ(pc.attribute(1, c), display.highlight) << c;
    EXPECT_EQ(pc.attribute(1, 13), display.box);
    // The hardware cursor counts cells from the top left: one row of 80 plus column 9 puts it on
    // the first letter of Beta.
    EXPECT_EQ(pc.crtc_cursor(), 80 + 9);

    menu_highlight(pc.resident, false);
    EXPECT_EQ(pc.attribute(1, 9), display.box);

    menu_close(pc.resident);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(pc.row(r), std::string(80, static_cast<char>('a' + r)));
        for (int c : {0, 40, 79}) EXPECT_EQ(pc.attribute(r, c), 0x1E + r);
    }
    EXPECT_EQ(pc.resident.menus.box_drawn, 0);
}

TEST_P(MenuBox, AMessageShowsInAlertColoursIsSpokenAndTheBoxComesBack) {
    const Display& display = GetParam();
    MenuPc pc({display.adapter});
    pc.clear_screen();
    menu_set_texts(pc.resident, kTitle.data(), kLine);
    menu_select_item(pc.resident, kItems[0]);
    pc.resident.menus.frame.help_line = "The help";
    menu_redraw(pc.resident, kRedrawAll);
    pc.forget();

    uint8_t during = 0;
    std::string line_during;
    pc.watch.each = [&](pc::Machine&) {
        // row() returns as many characters as asked for, so an empty string means no sample has
        // been taken yet. Only the first call counts, since a later one could see the box already
        // restored.
        if (!line_during.empty()) return;
        during = pc.attribute(3, 40);
        line_during = pc.row(1, 2, 16);
    };
    const pc::Clocks start = pc.machine.now();
    menu_message(pc.resident, nullptr, "rule not found");
    const double ticks = pc::to_ticks(pc.machine.now() - start);
    pc.watch.each = nullptr;

    EXPECT_EQ(during, display.message);
    // The two trailing blanks matter: the message has 14 letters, and without clearing the row the
    // "am" of Gamma would still follow it.
    EXPECT_EQ(line_during, "rule not found  ");
    // Simulated time, not real time: 36 timer ticks at about 18.2 a second are roughly two
    // seconds.
    EXPECT_GE(ticks, 36);
    EXPECT_LT(ticks, 40);
    EXPECT_EQ(pc.spoken(), words({"rule not found"}));
    EXPECT_EQ(pc.menu_beeps(), 1);
    // The box and its texts as they were.
    EXPECT_EQ(pc.attribute(3, 40), display.box);
    EXPECT_EQ(pc.row(1, 2, 18), kLine);
    EXPECT_EQ(pc.row(2, 2, 8), "The help");
    EXPECT_EQ(pc.resident.menus.frame.help_line, std::string("The help"));
}

// The low four bits of an attribute colour the letter and the high ones its background: 0x0C is
// light red on black, 0x40 black on red. On monochrome 0x0F is intense and 0x70 reverse.
INSTANTIATE_TEST_SUITE_P(
    Displays, MenuBox,
    ::testing::Values(Display{"Colour", pc::VideoAdapter::kEga, 0x0C, 0x40, 0x40},
                      Display{"Mono", pc::VideoAdapter::kMono, 0x0F, 0x70, 0x70}),
    [](const ::testing::TestParamInfo<Display>& info) { return std::string(info.param.name); });

TEST(MenuMessage, WithTheMenusHiddenLeavesTheScreenAndIsOnlyHeard) {
    MenuPc pc;
    for (int r = 0; r < 4; ++r) pc.write(r, 0, std::string(80, 'q'), 0x17);
    pc.resident.mode_state.menus_visible = 0;
    menu_message(pc.resident, nullptr, "no room in dictionary");
    EXPECT_EQ(pc.spoken(), words({"no room in dictionary"}));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(pc.row(r), std::string(80, 'q'));
        EXPECT_EQ(pc.attribute(r, 10), 0x17);
    }
}

// No menu_redraw comes first, so the box is closed when the message starts. It must be closed
// again at the end, with the application's text and colours back.
TEST(MenuMessage, WithTheBoxClosedPutsTheRowsBackAfterwards) {
    MenuPc pc;
    for (int r = 0; r < 4; ++r) pc.write(r, 0, std::string(80, 'q'), 0x17);
    menu_set_texts(pc.resident, kTitle.data(), kLine);
    menu_message(pc.resident, nullptr, "rule not found");
    EXPECT_EQ(pc.spoken(), words({"rule not found"}));
    EXPECT_EQ(pc.resident.menus.box_drawn, 0);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(pc.row(r), std::string(80, 'q'));
        EXPECT_EQ(pc.attribute(r, 10), 0x17);
    }
}

// One call of menu_select: the letter of the item highlighted first, the keys waiting in the
// buffer, the letter or menu code returned, and the beeps heard on the way.
struct SelectCase {
    const char* name;
    uint8_t initial;
    std::vector<pc::KeyWord> keys;
    uint8_t result;
    int beeps;
};

class MenuSelect : public ::testing::TestWithParam<SelectCase> {};

TEST_P(MenuSelect, ChoosesGoesBackOrLeaves) {
    const SelectCase& c = GetParam();
    MenuPc pc;
    // keys() takes an initializer list, which a vector does not convert to, so the keys go in one
    // at a time.
    for (pc::KeyWord key : c.keys) pc.keys({key});
    menu_set_texts(pc.resident, kTitle.data(), kLine);
    EXPECT_EQ(menu_select(pc.resident, kItems.data(), 3, c.initial), c.result);
    EXPECT_EQ(pc.menu_beeps(), c.beeps);
    // An empty buffer proves that the call read as far as the last key listed and did not return
    // on an earlier one.
    EXPECT_FALSE(pc::peek_key(pc.machine.memory).has_value()) << "keys left over";
}

// A letter matches in either case and returns the item's capital. Down chooses the highlighted
// item as Enter does, while Up goes back like Esc. Keys with no meaning beep and leave the
// highlight alone: q and F1 give two beeps, then Enter still returns B.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuSelect,
    ::testing::Values(
        SelectCase{"HotLetter", 'A', {typed('C')}, 'C', 0},
        SelectCase{"LowerCaseHotLetter", 'A', {typed('b')}, 'B', 0},
        SelectCase{"EnterChoosesInitial", 'B', {kEnterKey}, 'B', 0},
        SelectCase{"DownChooses", 'C', {kDownKey}, 'C', 0},
        SelectCase{"LeftOnFirstWraps", 'A', {kLeftKey, kEnterKey}, 'C', 0},
        SelectCase{"RightOnLastWraps", 'C', {kRightKey, kEnterKey}, 'A', 0},
        SelectCase{"GreyArrowsMove", 'A', {kGreyRightKey, kGreyRightKey, kEnterKey}, 'C', 0},
        SelectCase{"EscBack", 'A', {kEscKey}, kMenuBack, 0},
        SelectCase{"UpBack", 'A', {kUpKey}, kMenuBack, 0},
        SelectCase{"XBack", 'A', {typed('x')}, kMenuBack, 0},
        SelectCase{"AltXLeaves", 'B', {kAltXKey}, kMenuLeaveAll, 0},
        SelectCase{"AltEscLeaves", 'B', {kAltEscKey}, kMenuLeaveAll, 0},
        SelectCase{"OtherKeyBeeps", 'B', {typed('q'), kF1Key, kEnterKey}, 'B', 2},
        SelectCase{"UnknownCommandKeyBeeps", 'A', {pc::key_word(0x56, kCommandMarker), kEnterKey},
                   'A', 1}),
    [](const ::testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

// The help row is read after the call returns, so the box stays drawn once a choice is made. The
// echo is the key as typed, "c", although the result is the capital.
TEST(MenuSelect, AHotLetterShowsItsHelpAndEchoesTheKey) {
    MenuPc pc;
    pc.clear_screen();
    pc.keys({typed('c')});
    menu_set_texts(pc.resident, kTitle.data(), kLine);
    EXPECT_EQ(menu_select(pc.resident, kItems.data(), 3, 'A'), 'C');
    EXPECT_EQ(pc.row(2, 2, 10), "Third help");
    EXPECT_EQ(pc.spoken(), words({"c"}));
}

TEST(MenuSelect, WithTheMenusHiddenDrawsNothingYetTakesTheKeys) {
    MenuPc pc;
    pc.clear_screen();
    pc.resident.mode_state.menus_visible = 0;
    pc.keys({kRightKey, kEnterKey});
    menu_set_texts(pc.resident, kTitle.data(), kLine);
    EXPECT_EQ(menu_select(pc.resident, kItems.data(), 3, 'A'), 'B');
    EXPECT_EQ(pc.row(0), std::string(80, ' '));
    EXPECT_EQ(pc.row(1), std::string(80, ' '));
}

TEST(MenuSelect, TheMenuKeyInsideAMenuMakesTheMenusVisibleAgain) {
    MenuPc pc;
    pc.clear_screen();
    pc.resident.mode_state.menus_visible = 0;
    pc.resident.modes.no_interrupt_mode = 0xFF;
    pc.keys({pc::key_word(command::kMenu, kCommandMarker)});
    std::string shown;
    pc.watch.each = [&](pc::Machine&) {
        // Enter is held back until the engine waits for another key. By then the menu key has been
        // handled, so the sample shows the line it brought onto the screen.
        if (!shown.empty() || !pc.resident.menus.waiting_for_key) return;
        shown = pc.row(1, 2, 18);
        pc.keys({kEnterKey});
    };
    menu_set_texts(pc.resident, kTitle.data(), kLine);
    EXPECT_EQ(menu_select(pc.resident, kItems.data(), 3, 'B'), 'B');
    EXPECT_NE(pc.resident.mode_state.menus_visible, 0);
    EXPECT_EQ(pc.resident.modes.no_interrupt_mode, 0);
    EXPECT_EQ(shown, kLine);
}

// A command key is carried out inside menu_read_key and not returned. Say word speaks "Gamma", the
// highlighted item, and only the q that follows comes back to the caller.
TEST(MenuReadKey, RunsCommandKeysAndGivesBackTheNextKey) {
    MenuPc pc;
    pc.clear_screen();
    menu_set_texts(pc.resident, kTitle.data(), kLine);
    menu_select_item(pc.resident, kItems[2]);
    menu_redraw(pc.resident, kRedrawAll);
    pc.resident.menu_session.open = 0xFF;
    menu_highlight(pc.resident, true);
    pc.forget();
    pc.keys({pc::key_word(command::kSayWord, kCommandMarker)});
    pc.watch.each = [&](pc::Machine&) {
        if (pc.resident.menus.waiting_for_key) pc.keys({typed('q')});
    };
    const std::optional<MenuKey> key = menu_read_key(pc.resident);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->character, 'q');
    EXPECT_EQ(pc.spoken(), words({"Gamma", "q"}));
}

TEST(MenuTwoChoice, OffersOnAndOff) {
    MenuPc pc;
    pc.clear_screen();
    std::string help;
    pc.watch.each = [&](pc::Machine&) {
        // The help for "on" has to be read before Right moves to "off" and replaces it, so the
        // keys are queued only after the sample.
        if (!help.empty()) return;
        help = pc.row(2, 2, 8);
        pc.keys({kRightKey, kEnterKey});
    };
    menu_set_title(pc.resident, kTitle.data());
    EXPECT_EQ(menu_two_choice(pc.resident, "Help on", "Help off", true), TwoChoice::kOff);
    EXPECT_EQ(help, "Help on ");
    EXPECT_EQ(pc.row(1, 2, 7), "oN  ofF");
    EXPECT_EQ(pc.row(2, 2, 8), "Help off");
    pc.watch.each = nullptr;
    pc.keys({kAltXKey});
    EXPECT_EQ(menu_two_choice(pc.resident, "Help on", "Help off", false),
              TwoChoice::kLeaveAll);
}

// MenuPc::menu_beeps() counts only beeps of exactly 87 Hz, so the counts in the other tests depend
// on this pitch.
TEST(MenuBeep, Is87HzForTwoTicks) {
    MenuPc pc;
    menu_beep(pc.resident);
    std::vector<Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].hz, 87u);
    EXPECT_NEAR(beeps[0].ticks, 2, 0.5);
}

}  // namespace
}  // namespace controller
