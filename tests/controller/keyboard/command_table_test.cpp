/*
 * Checks what the command table answers for a command number against lists written out by hand:
 * spoken names, macro-listing names, the commands that announce themselves and the help mode
 * action. Those lists are the expected side, so a change to the table has to be repeated here.
 * Names pass through one helper that looks at the bytes in memory as well as at the text view. The
 * loops cover numbers 0 to 87 and a last test samples the numbers above them; no test leaves state
 * behind for another.
 */
#include "controller/keyboard/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "controller/commands/command_numbers.h"

namespace controller {
namespace {

namespace cmd = command;

// The "Spoken name" column of the command table; the other commands have a
// dash there. The cursor switch speaks one of two names chosen at run time
// and has no fixed one.
const std::map<int, const char*> kSpokenNames = {
    {cmd::kAltSilence, "alt silence"},
    {cmd::kFieldToggle, "field "},
    {cmd::kRouteYaroToPc, "route yaro to p c "},
    {cmd::kRoutePcToYaro, "route p c to yaro "},
    {cmd::kHomeRow, "home row "},
    {cmd::kNotUsed, "not used "},
    {cmd::kEndOfLine, "end "},
    {cmd::kStartOfLine, "home "},
    {cmd::kPageUp, "page up "},
    {cmd::kPageDown, "page down "},
    {cmd::kKeyboardEchoToggle, "key board echo "},
    {cmd::kScreenEchoToggle, "screen echo "},
    {cmd::kMacrosToggle, "macros "},
    {cmd::kPriorCharacter, "prior character "},
    {cmd::kSayUpToCursor, "say up to cursor "},
    {cmd::kHelpMode, "help mode "},
    {cmd::kPassKeyThrough, "pass key through "},
    {cmd::kSayEnhancement, "say enhancement "},
    {cmd::kBackspace, "backspace "},
    {cmd::kChangeRoute, "change route "},
    {cmd::kYaroKey, "zeero key "},
    {cmd::kNextCharacter, "next character "},
    {cmd::kPriorWord, "prior word "},
    {cmd::kNextWord, "next word "},
    {cmd::kPriorLine, "prior line "},
    {cmd::kNextLine, "next line "},
    {cmd::kPosition, "position "},
    {cmd::kPhoneticSpell, "phonectic spell "},
    {cmd::kSayWord, "say word "},
    {cmd::kSayCharacter, "say character "},
    {cmd::kSpellWord, "spell word "},
    {cmd::kPcCursor, "p c cursor "},
    {cmd::kYaroCursor, "yaro cursor "},
    {cmd::kReadLineOne, "read line one "},
    {cmd::kReadLineTwentyFive, "read line twenty five "},
    {cmd::kMonitor, "monitor "},
    {cmd::kDelete, "dee leat "},
    {cmd::kEmulation, "emulation"},
    {cmd::kInactivePosition, "inactive position "},
    {cmd::kSayFromCursor, "say from cursor "},
    {cmd::kKeyRepeat, "repeat "},
    {cmd::kSayLine, "say line "},
    {cmd::kPrintScreen, "print screen "},
    {cmd::kSayAll, "say all "},
};

// A null result means "this command must have no spoken name", and expect_stored reads it that
// way. A number missing from the map is therefore still checked, not skipped.
const char* spoken_name(int number) {
    auto found = kSpokenNames.find(number);
    return found == kSpokenNames.end() ? nullptr : found->second;
}

// Expands inclusive ranges into single numbers: {26, 29} gives 26, 27, 28 and 29, and a single
// number is written as a range with equal ends. Overlapping ranges do no harm, because the set
// keeps one copy.
std::set<int> numbers(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> set;
    for (auto [first, last] : ranges)
        for (int n = first; n <= last; ++n) set.insert(n);
    return set;
}

// A name as it must sit in memory: the text, a NUL, then its last index.
void expect_stored(CommandName name, const char* expected, int number) {
    // The checks below report a line inside this helper, which is the same for all commands. The
    // trace adds the number that tells a failure's command apart.
    SCOPED_TRACE(testing::Message() << "command " << number);
    // A command without a name has no bytes to look at, so the empty check is the whole test and
    // the helper returns before it reads name.text.
    if (expected == nullptr) {
        EXPECT_TRUE(name.empty()) << "unexpected name \"" << std::string(name.view()) << '"';
        return;
    }
    // A fatal check, since the lines below read through name.text. It ends this helper only, so
    // the caller's loop goes on to the next command.
    ASSERT_FALSE(name.empty()) << "missing \"" << expected << '"';
    const std::string text = expected;
    // The length comes from the expected text, not from the name under test. For "end " that is 4
    // characters: text[4] must be the NUL, text[5] must hold 3, and last_index must be 3 as well.
    // The last index counts from zero, so it is one less than the length.
    EXPECT_EQ(std::string(name.text, text.size()), text);
    EXPECT_EQ(name.text[text.size()], '\0');
    EXPECT_EQ(static_cast<uint8_t>(name.text[text.size() + 1]), text.size() - 1);
    EXPECT_EQ(name.last_index, text.size() - 1);
    // The view has to stop before the NUL and the index byte, or the string built from it would be
    // longer than the expected text.
    EXPECT_EQ(std::string(name.view()), text);
}

TEST(CommandNames, SpokenNamesAreStoredWithNulAndLastIndex) {
    // 88 is one past the last command number, 87. Numbers with no entry in kSpokenNames take part
    // too and must come back empty.
    for (int n = 0; n < 88; ++n)
        expect_stored(command_spoken_name(static_cast<uint8_t>(n)), spoken_name(n), n);
}

TEST(CommandNames, MacroListingNamesAreTheSpokenNamesWithTheirDifferences) {
    // These entries replace whatever the spoken name would be. "not used" differs from its spoken
    // form only by the missing trailing blank, so blanks matter when editing this list.
    const std::array<std::pair<int, const char*>, 7> differences = {{
        {4, "format "},  // an empty command, listed all the same
        {cmd::kNotUsed, "not used"},
        {cmd::kMenu, "menu"},
        {cmd::kInsert, "insert "},
        {cmd::kWordLeft, "prior word "},
        {cmd::kSayWordOrSpell, "say word "},
        {cmd::kSayCharacterOrPhonetic, "say character "},
    }};
    // Commands that must have no listing name, including those that do have a spoken one.
    const std::set<int> none = numbers({{0, 2},
                                        {7, 7},
                                        {9, 9},
                                        {23, 23},
                                        {26, 29},
                                        {37, 38},
                                        {42, 42},
                                        {46, 54},
                                        {56, 56},
                                        {58, 59},
                                        {61, 71},
                                        {73, 74},
                                        {77, 79},
                                        {81, 81},
                                        {83, 84},
                                        {86, 87}});

    // The expected name is settled in three steps whose order counts: the spoken name first, then
    // null for a number in none, then the replacement from differences, which wins over both.
    // Number 4 has no spoken name and is not in none, so its "format " comes from the last step
    // alone.
    for (int n = 0; n < 88; ++n) {
        const char* expected = spoken_name(n);
        if (none.count(n)) expected = nullptr;
        auto different = std::find_if(differences.begin(), differences.end(),
                                      [n](auto d) { return d.first == n; });
        if (different != differences.end()) expected = different->second;
        expect_stored(command_listing_name(static_cast<uint8_t>(n)), expected, n);
    }
}

// The set is stated twice, as thirteen numbers and as thirteen texts. The numbers are checked one
// by one in the loop; the texts catch a command that announces itself under the wrong name.
TEST(CommandNames, LabelledCommandsAreTheOnesThatAnnounceThemselves) {
    // The Label column's 1s, and the same set named by text.
    const std::set<int> labelled = {
        cmd::kEndOfLine,          cmd::kStartOfLine,      cmd::kPageUp,       cmd::kPageDown,
        cmd::kKeyboardEchoToggle, cmd::kScreenEchoToggle, cmd::kMacrosToggle, cmd::kHelpMode,
        cmd::kPassKeyThrough,     cmd::kPhoneticSpell,    cmd::kSpellWord,    cmd::kPcCursor,
        cmd::kYaroCursor};
    const std::set<std::string> labelled_names = {"phonectic spell ",
                                                  "spell word ",
                                                  "p c cursor ",
                                                  "yaro cursor ",
                                                  "key board echo ",
                                                  "page down ",
                                                  "page up ",
                                                  "end ",
                                                  "home ",
                                                  "screen echo ",
                                                  "macros ",
                                                  "help mode ",
                                                  "pass key through "};

    // Collected as a set, so the order of the command numbers plays no part in the comparison. Two
    // announcing commands with the same text would merge into one entry.
    std::set<std::string> announcing_names;
    for (int n = 0; n < 88; ++n) {
        const bool announces = command_announces_name(static_cast<uint8_t>(n));
        EXPECT_EQ(announces, labelled.count(n) == 1) << "command " << n;
        if (announces)
            announcing_names.insert(
                std::string(command_spoken_name(static_cast<uint8_t>(n)).view()));
    }
    EXPECT_EQ(announcing_names, labelled_names);
}

TEST(CommandTable, HelpModeColumn) {
    // The two lists share no number. One that is in neither, such as 4 or 9, must give kNone, so a
    // command added to the table also needs a place in one of them unless help mode ignores it.
    const std::set<int> speak_name = numbers({{0, 0},
                                              {2, 3},
                                              {5, 6},
                                              {10, 16},
                                              {18, 19},
                                              {21, 22},
                                              {24, 24},
                                              {28, 28},
                                              {30, 41},
                                              {43, 45},
                                              {49, 49},
                                              {51, 51},
                                              {55, 55},
                                              {57, 57},
                                              {72, 72},
                                              {83, 83},
                                              {85, 85}});
    const std::set<int> act = numbers({{1, 1},
                                       {7, 8},
                                       {17, 17},
                                       {20, 20},
                                       {23, 23},
                                       {25, 25},
                                       {29, 29},
                                       {42, 42},
                                       {46, 48},
                                       {54, 54},
                                       {56, 56},
                                       {58, 60},
                                       {69, 71},
                                       {73, 73},
                                       {75, 77},
                                       {79, 82},
                                       {87, 87}});
    for (int n = 0; n < 88; ++n) {
        // speak_name is asked first, so a number put in both lists by mistake would be expected to
        // speak its name.
        HelpAction expected = speak_name.count(n) ? HelpAction::kSpeakName
                              : act.count(n)      ? HelpAction::kAct
                                                  : HelpAction::kNone;
        EXPECT_EQ(command_help_action(static_cast<uint8_t>(n)), expected) << "command " << n;
    }
}

TEST(CommandTable, NumbersAbove87HaveNoEntry) {
    // 88 is the first number past the table and 0xFF the largest a uint8_t can hold. Each lookup
    // must answer with its empty value there instead of reading beyond the last entry.
    for (int n : {88, 0x9F, 0xFE, 0xFF}) {
        const auto number = static_cast<uint8_t>(n);
        EXPECT_EQ(command_handler(number), nullptr) << n;
        EXPECT_TRUE(command_spoken_name(number).empty()) << n;
        EXPECT_TRUE(command_listing_name(number).empty()) << n;
        EXPECT_FALSE(command_announces_name(number)) << n;
        EXPECT_EQ(command_help_action(number), HelpAction::kNone) << n;
    }
}

}  // namespace
}  // namespace controller
