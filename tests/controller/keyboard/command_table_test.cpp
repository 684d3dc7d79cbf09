#include "controller/keyboard/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

namespace controller {
namespace {

// The "Spoken name" column of the command table; nullptr where it has a dash.
// Command 2 speaks one of two names chosen at run time and has no fixed one.
constexpr std::array<const char*, 88> kSpokenNames = {
    /* 0 */ "alt silence",
    /* 1 */ nullptr,
    /* 2 */ nullptr,
    /* 3 */ "field ",
    /* 4 */ nullptr,
    /* 5 */ "route yaro to p c ",
    /* 6 */ "route p c to yaro ",
    /* 7 */ "home row ",
    /* 8 */ "not used ",
    /* 9 */ nullptr,
    /* 10 */ "end ",
    /* 11 */ "home ",
    /* 12 */ "page up ",
    /* 13 */ "page down ",
    /* 14 */ "key board echo ",
    /* 15 */ "screen echo ",
    /* 16 */ "macros ",
    /* 17 */ nullptr,
    /* 18 */ "prior character ",
    /* 19 */ "say up to cursor ",
    /* 20 */ "help mode ",
    /* 21 */ "pass key through ",
    /* 22 */ "say enhancement ",
    /* 23 */ nullptr,
    /* 24 */ "backspace ",
    /* 25 */ "change route ",
    /* 26 */ nullptr,
    /* 27 */ nullptr,
    /* 28 */ "zeero key ",
    /* 29 */ nullptr,
    /* 30 */ "next character ",
    /* 31 */ "prior word ",
    /* 32 */ "next word ",
    /* 33 */ "prior line ",
    /* 34 */ "next line ",
    /* 35 */ "position ",
    /* 36 */ "phonectic spell ",
    /* 37 */ "say word ",
    /* 38 */ "say character ",
    /* 39 */ "spell word ",
    /* 40 */ "p c cursor ",
    /* 41 */ "yaro cursor ",
    /* 42 */ nullptr,
    /* 43 */ "read line one ",
    /* 44 */ "read line twenty five ",
    /* 45 */ "monitor ",
    /* 46 */ nullptr,
    /* 47 */ nullptr,
    /* 48 */ nullptr,
    /* 49 */ "dee leat ",
    /* 50 */ nullptr,
    /* 51 */ "emulation",
    /* 52 */ nullptr,
    /* 53 */ nullptr,
    /* 54 */ nullptr,
    /* 55 */ "inactive position ",
    /* 56 */ nullptr,
    /* 57 */ "say from cursor ",
    /* 58 */ nullptr,
    /* 59 */ nullptr,
    /* 60 */ "repeat ",
    /* 61 */ nullptr,
    /* 62 */ nullptr,
    /* 63 */ nullptr,
    /* 64 */ nullptr,
    /* 65 */ nullptr,
    /* 66 */ nullptr,
    /* 67 */ nullptr,
    /* 68 */ nullptr,
    /* 69 */ nullptr,
    /* 70 */ nullptr,
    /* 71 */ nullptr,
    /* 72 */ "say line ",
    /* 73 */ nullptr,
    /* 74 */ nullptr,
    /* 75 */ nullptr,
    /* 76 */ nullptr,
    /* 77 */ nullptr,
    /* 78 */ nullptr,
    /* 79 */ nullptr,
    /* 80 */ nullptr,
    /* 81 */ nullptr,
    /* 82 */ nullptr,
    /* 83 */ "print screen ",
    /* 84 */ nullptr,
    /* 85 */ "say all ",
    /* 86 */ nullptr,
    /* 87 */ nullptr,
};

std::set<int> numbers(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> set;
    for (auto [first, last] : ranges)
        for (int n = first; n <= last; ++n) set.insert(n);
    return set;
}

// A name as it must sit in memory: the text, a NUL, then its last index.
void expect_stored(CommandName name, const char* expected, int number) {
    SCOPED_TRACE(testing::Message() << "command " << number);
    if (expected == nullptr) {
        EXPECT_TRUE(name.empty()) << "unexpected name \"" << std::string(name.view()) << '"';
        return;
    }
    ASSERT_FALSE(name.empty()) << "missing \"" << expected << '"';
    const std::string text = expected;
    EXPECT_EQ(std::string(name.text, text.size()), text);
    EXPECT_EQ(name.text[text.size()], '\0');
    EXPECT_EQ(static_cast<uint8_t>(name.text[text.size() + 1]), text.size() - 1);
    EXPECT_EQ(name.last_index, text.size() - 1);
    EXPECT_EQ(std::string(name.view()), text);
}

TEST(CommandNames, SpokenNamesAreStoredWithNulAndLastIndex) {
    for (int n = 0; n < 88; ++n)
        expect_stored(command_spoken_name(static_cast<uint8_t>(n)), kSpokenNames[n], n);
}

TEST(CommandNames, MacroListingNamesAreTheSpokenNamesWithTheirDifferences) {
    const std::array<std::pair<int, const char*>, 7> differences = {{
        {4, "format "},
        {8, "not used"},
        {17, "menu"},
        {82, "insert "},
        {75, "prior word "},
        {76, "say word "},
        {80, "say character "},
    }};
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

    for (int n = 0; n < 88; ++n) {
        const char* expected = kSpokenNames[n];
        if (none.count(n)) expected = nullptr;
        auto different = std::find_if(differences.begin(), differences.end(),
                                      [n](auto d) { return d.first == n; });
        if (different != differences.end()) expected = different->second;
        expect_stored(command_listing_name(static_cast<uint8_t>(n)), expected, n);
    }
}

TEST(CommandNames, LabelledCommandsAreTheOnesThatAnnounceThemselves) {
    // The Label column's 1s, and the same set named by text.
    const std::set<int> labelled = {10, 11, 12, 13, 14, 15, 16, 20, 21, 36, 39, 40, 41};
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
        HelpAction expected = speak_name.count(n) ? HelpAction::kSpeakName
                              : act.count(n)      ? HelpAction::kAct
                                                  : HelpAction::kNone;
        EXPECT_EQ(command_help_action(static_cast<uint8_t>(n)), expected) << "command " << n;
    }
}

TEST(CommandTable, NumbersAbove87HaveNoEntry) {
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
