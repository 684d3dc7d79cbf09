/*
 * Runs the menus' text field and value adjuster on an emulated PC with scripted keys and checks
 * the result, the beeps and the screen. Both routines return only when a key ends them, so the
 * table tests queue their keys before the call. The tests that look at a field or scale in
 * progress hook pc.watch.each, which runs while the routine waits, and some feed further keys from
 * there. The adjuster reports values through a plain function, so record passes them to the
 * running test by way of g_applied, which has to be set first.
 */
#include "controller/menus/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controller/commands/command_numbers.h"
#include "controller/keyboard/key_map.h"
#include "tests/controller/menus/menus_test_support.h"

namespace controller {
namespace {

using testing::MenuPc;
using namespace controller::testing;
using enum FieldKind;

struct FieldCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::vector<pc::KeyWord> keys;
    const char* default_text;
    int max_length;
    FieldKind kind;
    // Either the text entered or a single byte that tells which key left the field.
    std::string result;
    int beeps;
};

class InputFieldResults : public ::testing::TestWithParam<FieldCase> {};

TEST_P(InputFieldResults, GiveTheirConventionalResult) {
    const FieldCase& c = GetParam();
    MenuPc pc;
    // Queued in full before the call, since nothing else supplies keys while the field runs.
    for (pc::KeyWord key : c.keys) pc.keys({key});
    menu_set_title(pc.resident, "title");
    const uint8_t* result =
        input_field(pc.resident, 1, "Name: ", c.default_text, "help", c.max_length, c.kind);
    // The field returns zero-terminated bytes, so this copy ends at the first zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result)), c.result);
    EXPECT_EQ(pc.menu_beeps(), c.beeps);
    // A key left over would mean the field closed before the one that should end it.
    EXPECT_FALSE(pc::peek_key(pc.machine.memory).has_value()) << "keys left over";
}

// Enter, Down and Right hand over the text, or a code when there is none: "\r" for Enter and Down,
// 0x06 for Right. Esc, Up, Left and Alt+X drop what was typed and give 0x1B, 0x08, 0x04 and 0xFF.
// A refused key beeps and the field goes on: with a length of 2, typing a, b, c gives "ab" and one
// beep.
INSTANTIATE_TEST_SUITE_P(
    Table, InputFieldResults,
    ::testing::Values(
        FieldCase{"EnterTakesTheDefault", {kEnterKey}, "abc", 10, kPrintable, "abc", 0},
        FieldCase{"EnterWithoutDefault", {kEnterKey}, nullptr, 10, kPrintable, "\r", 0},
        FieldCase{"DownWithoutDefault", {kDownKey}, nullptr, 10, kPrintable, "\r", 0},
        FieldCase{"TypedThenEnter", {typed('a'), typed('b'), kEnterKey}, "xyz", 10,
                  kPrintable, "ab", 0},
        FieldCase{"RightOnEmpty", {kRightKey}, nullptr, 10, kPrintable, "\x06", 0},
        FieldCase{"RightAfterTyping", {typed('a'), typed('b'), kRightKey}, nullptr, 10,
                  kPrintable, "ab", 0},
        FieldCase{"EscDropsTheText", {typed('a'), kEscKey}, nullptr, 10, kPrintable,
                  "\x1B", 0},
        FieldCase{"AltXLeavesAll", {typed('a'), kAltXKey}, nullptr, 10, kPrintable,
                  "\xFF", 0},
        FieldCase{"AltEscLeavesAll", {kAltEscKey}, nullptr, 10, kPrintable, "\xFF", 0},
        FieldCase{"UpIsBack", {typed('a'), kUpKey}, nullptr, 10, kPrintable, "\x08", 0},
        FieldCase{"LeftIsPrevious", {typed('a'), kLeftKey}, nullptr, 10, kPrintable,
                  "\x04", 0},
        FieldCase{"GreyLeftIsPrevious", {kGreyLeftKey}, nullptr, 10, kPrintable, "\x04",
                  0},
        FieldCase{"GreyRightOnEmpty", {kGreyRightKey}, nullptr, 10, kPrintable, "\x06", 0},
        FieldCase{"SingleKeyEndsAtOnce", {typed('Y')}, nullptr, 1, kSingleKey, "Y", 0},
        FieldCase{"DigitsRefuseLetters", {typed('a'), typed('5'), kEnterKey}, nullptr, 5,
                  kDigits, "5", 1},
        FieldCase{"BackspaceDeletes",
                  {typed('a'), typed('b'), kBackspaceKey, typed('c'), kEnterKey}, nullptr, 10,
                  kPrintable, "ac", 0},
        FieldCase{"BackspaceOnEmptyBeeps", {kBackspaceKey, kEnterKey}, nullptr, 10,
                  kPrintable, "\r", 1},
        FieldCase{"FullFieldRefuses", {typed('a'), typed('b'), typed('c'), kEnterKey}, nullptr,
                  2, kPrintable, "ab", 1},
        FieldCase{"LengthZeroTakesNothing", {typed('a'), kEnterKey}, nullptr, 0,
                  kPrintable, "\r", 1},
        FieldCase{"PrintableRefusesControls", {pc::key_word(0x22, 7), kEnterKey}, nullptr, 5,
                  kPrintable, "\r", 1},
        FieldCase{"AnyTakesControls", {pc::key_word(0x22, 7), kEnterKey}, nullptr, 5, kAny,
                  "\x07", 0},
        FieldCase{"UnusedExtendedKeyBeeps", {kF1Key, typed('q'), kEnterKey}, nullptr, 5,
                  kPrintable, "q", 1}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(InputField, ShowsPromptAndDefaultAndWipesTheDefaultOnTheFirstKey) {
    MenuPc pc;
    pc.clear_screen();
    menu_set_title(pc.resident, "title");
    // The field as it waits for its first key; then the key comes.
    std::string shown_before;
    // The keys are sent from the hook because queued ones could wipe the default before it was
    // seen. The guard lets this happen once; without it every later wait would add another "z" and
    // Enter.
    pc.watch.each = [&](pc::Machine&) {
        if (!shown_before.empty()) return;
        shown_before = pc.row(1, 2, 20);
        pc.type("z");
        pc.keys({kEnterKey});
    };
    input_field(pc.resident, 1, "File: ", "old.ycf", "help", 12, kPrintable);
    EXPECT_EQ(shown_before, "File: old.ycf       ");
    EXPECT_EQ(pc.row(1, 2, 20), "File: z             ");
    // Row 1, column 9: the prompt starts at column 2 and takes six, so "z" stands in column 8 and
    // the cursor just after it.
    EXPECT_EQ(pc.crtc_cursor(), 80 + 9);
    EXPECT_EQ(pc.row(2, 2, 4), "help");
}

// Typed while the menus are hidden (a macro's quiet section), the field shows
// nothing; once the menu key makes them visible again, the field shows what
// was typed, and nothing of the default it replaced.
TEST(InputField, TypedWhileHiddenShowsOnceTheMenusAreVisibleAgain) {
    MenuPc pc;
    pc.clear_screen();
    pc.resident.mode_state.menus_visible = 0;
    menu_set_title(pc.resident, "title");
    // The last entry is no typed character but the menu command, marked by kCommandMarker in place
    // of the character.
    std::vector<pc::KeyWord> feed = {typed('a'), typed('b'),
                                     pc::key_word(command::kMenu, kCommandMarker)};
    size_t fed = 0;
    std::string hidden_row, shown_row;
    pc.watch.each = [&](pc::Machine&) {
        // Sends one key at a time and only after the last was taken, so each step sees the screen
        // its predecessor left.
        if (pc::peek_key(pc.machine.memory)) return;
        if (fed < feed.size()) {
            // Looks just before the menu key goes in, when "a" and "b" have been taken but the
            // menus are still hidden.
            if (fed == feed.size() - 1) hidden_row = pc.row(1);
            pc.keys({feed[fed++]});
            return;
        }
        // The row is read only once the field waits for a key again, as the menu command may still
        // be redrawing before that. The second condition stops "c" and Enter from being sent
        // twice.
        if (!pc.resident.menus.waiting_for_key || !shown_row.empty()) return;
        shown_row = pc.row(1, 2, 20);
        pc.keys({typed('c'), kEnterKey});
    };
    const uint8_t* result =
        input_field(pc.resident, 1, "File: ", "old.ycf", "help", 12, kPrintable);
    EXPECT_EQ(hidden_row, std::string(80, ' '));
    EXPECT_EQ(shown_row, "File: ab            ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result)), "abc");
    EXPECT_EQ(pc.row(1, 2, 20), "File: abc           ");
}

TEST(ParseNumber, ReadsUpToFiveDigits) {
    // Two digits more than are read, so the result shows that the rest is ignored: 12345.
    const uint8_t text[] = "1234567";
    EXPECT_EQ(parse_number(text), 12345);
    const uint8_t short_text[] = "42";
    EXPECT_EQ(parse_number(short_text), 42);
}

// ---- the value adjuster

std::vector<int>* g_applied = nullptr;
// A plain function cannot capture the test's vector, so it writes through g_applied. Set that
// pointer before each value_adjuster call; it is null at first and afterwards may point to a
// vector of a finished test.
void record(MenusPart&, int value) {
    g_applied->push_back(value);
}

struct AdjusterCase {
    const char* name;
    int maximum;
    int value;
    std::vector<pc::KeyWord> keys;
    // Each value handed to the callback, in order, including one that repeats the current value.
    std::vector<int> applied;
    // 0 when only the adjuster was closed, 1 when Alt+X leaves all the menus.
    int result;
    int beeps;
};

class ValueAdjuster : public ::testing::TestWithParam<AdjusterCase> {};

TEST_P(ValueAdjuster, AppliesEveryMoveAndClamps) {
    const AdjusterCase& c = GetParam();
    MenuPc pc;
    for (pc::KeyWord key : c.keys) pc.keys({key});
    std::vector<int> applied;
    g_applied = &applied;
    menu_set_title(pc.resident, "title");
    EXPECT_EQ(static_cast<int>(value_adjuster(pc.resident, c.maximum, c.value, record)), c.result);
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(pc.menu_beeps(), c.beeps);
    EXPECT_FALSE(pc::peek_key(pc.machine.memory).has_value()) << "keys left over";
}

// A move applies at once; typed digits wait for Enter. Typing 20 with a maximum of 15 applies 15,
// beeps and stays open, which is why that case needs an Esc, while 12 is in range and closes. A
// move beyond an end beeps and applies the same value again. Esc during an entry drops only the
// digits: from 8 it applies 8, and Right then gives 9.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueAdjuster,
    ::testing::Values(
        AdjusterCase{"RightAtTheTopBeeps", 15, 15, {kRightKey, kEscKey}, {15}, 0, 1},
        AdjusterCase{"TypedTwentyIsClampedToFifteen", 15, 8,
                     {typed('2'), typed('0'), kEnterKey, kEscKey}, {15}, 0, 1},
        AdjusterCase{"TypedZeroIsClampedToOne", 15, 8, {typed('0'), kEnterKey, kEscKey}, {1}, 0,
                     1},
        AdjusterCase{"TypedValueCloses", 15, 8, {typed('1'), typed('2'), kEnterKey}, {12}, 0, 0},
        AdjusterCase{"ThirdDigitBeeps", 15, 8,
                     {typed('1'), typed('2'), typed('3'), kEnterKey}, {12}, 0, 1},
        AdjusterCase{"EnterWithoutDigitsKeeps", 15, 8, {kEnterKey}, {}, 0, 0},
        AdjusterCase{"MovesApplyAtOnce", 15, 8,
                     {kLeftKey, typed('<'), kGreyRightKey, typed('>'), typed('>'), kUpKey},
                     {7, 6, 7, 8, 9}, 0, 0},
        AdjusterCase{"LeftAtOneBeeps", 10, 1, {kLeftKey, kEscKey}, {1}, 0, 1},
        AdjusterCase{"EscInAnEntryKeepsTheValueOpen", 15, 8,
                     {typed('3'), kEscKey, kRightKey, kEnterKey}, {8, 9}, 0, 0},
        AdjusterCase{"BackspaceInAnEntry", 15, 8,
                     {typed('9'), kBackspaceKey, typed('4'), kEnterKey}, {4}, 0, 0},
        AdjusterCase{"AltXLeavesAll", 15, 8, {kRightKey, kAltXKey}, {9}, 1, 0},
        AdjusterCase{"AltXInAnEntryLeavesAll", 15, 8, {typed('5'), kAltXKey}, {}, 1, 0},
        AdjusterCase{"AnEntryStartedWithALetterIsZeroSoOne", 15, 8,
                     {typed('a'), typed('5'), kEnterKey, kEscKey}, {1}, 0, 1},
        AdjusterCase{"PauseScaleTypedTwelve", 10, 1, {typed('1'), typed('2'), kEnterKey, kEscKey},
                     {10}, 0, 1}),
    [](const ::testing::TestParamInfo<AdjusterCase>& info) {
        return std::string(info.param.name);
    });

TEST(ValueAdjuster, ShowsTheScaleWithTheValueHighlighted) {
    MenuPc pc;
    pc.clear_screen();
    std::string scale;
    uint8_t on_twelve = 0, on_eleven = 0;
    pc.watch.each = [&](pc::Machine&) {
        if (!scale.empty()) return;
        scale = pc.row(1, 2, 60);
        // The scale starts at column 2; 1 to 9 take three columns each and the numbers from 10 on
        // take four. That puts the first digit of n at 4n - 11, which is 37 for 12 and 33 for 11,
        // and holds only from 10 up.
        on_twelve = pc.attribute(1, 4 * 12 - 12 + 1);
        on_eleven = pc.attribute(1, 4 * 11 - 12 + 1);
    };
    pc.keys({kEscKey});
    menu_set_title(pc.resident, "title");
    std::vector<int> applied;
    // The values are not checked here, but record needs a vector to write to.
    g_applied = &applied;
    value_adjuster(pc.resident, 15, 12, record);
    EXPECT_EQ(scale, "1  2  3  4  5  6  7  8  9  10  11  12  13  14  15           ");
    EXPECT_EQ(on_twelve, kHighlightColour);
    EXPECT_EQ(on_eleven, kBoxColour);
    EXPECT_EQ(pc.row(2, 2, 70), std::string(kAdjusterHelp));
}

}  // namespace
}  // namespace controller
