// The class table rows against the symbol levels.

#include "controller/text/char_class.h"

#include <gtest/gtest.h>

#include "controller/machine/settings_block.h"

namespace controller {
namespace {

TEST(CharClassTable, LettersDigitsAndBlankAtEveryLevel) {
    for (uint8_t level = 0; level < kSymbolLevels; ++level) {
        EXPECT_EQ(char_class(level, 'A'), kClassLetter);
        EXPECT_EQ(char_class(level, 'z'), kClassLetter);
        EXPECT_EQ(char_class(level, '0'), kClassDigit);
        EXPECT_EQ(char_class(level, '9'), kClassDigit);
        EXPECT_EQ(char_class(level, ' '), kClassBlank);
    }
}

TEST(CharClassTable, SymbolsByLevel) {
    struct Row {
        uint8_t c;
        uint8_t all, most, some, none;
    };
    // clang-format off
    const Row rows[] = {
        {'!', 3, 3, 0, 0},  {'"', 3, 3, 0, 0},  {'#', 3, 3, 3, 0},  {'$', 3, 3, 3, 0},
        {'\'', 3, 3, 0, 0}, {'(', 3, 3, 0, 0},  {'*', 3, 3, 3, 0},  {',', 3, 3, 0, 0},
        {'-', 3, 3, 3, 0},  {'.', 3, 3, 0, 0},  {'/', 3, 3, 3, 0},  {':', 3, 3, 0, 0},
        {'<', 3, 0, 0, 0},  {'=', 3, 3, 3, 0},  {'>', 3, 0, 0, 0},  {'?', 3, 3, 0, 0},
        {'@', 3, 3, 3, 0},  {'[', 3, 0, 0, 0},  {'\\', 3, 3, 3, 0}, {']', 3, 0, 0, 0},
        {'^', 3, 3, 3, 0},  {'_', 3, 3, 0, 0},  {'`', 3, 3, 0, 0},  {'{', 3, 0, 0, 0},
        {'|', 3, 3, 0, 0},  {'}', 3, 0, 0, 0},  {'~', 3, 3, 0, 0},  {0, 3, 0, 0, 0},
        {31, 3, 0, 0, 0},   {127, 3, 0, 0, 0},  {128, 3, 0, 0, 0},  {255, 3, 0, 0, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        EXPECT_EQ(char_class(kSymbolLevelAll, row.c), row.all) << int{row.c};
        EXPECT_EQ(char_class(kSymbolLevelMost, row.c), row.most) << int{row.c};
        EXPECT_EQ(char_class(kSymbolLevelSome, row.c), row.some) << int{row.c};
        EXPECT_EQ(char_class(kSymbolLevelNone, row.c), row.none) << int{row.c};
    }
}

TEST(CharClassTable, LevelOutOfRangeReadsAsNone) {
    EXPECT_EQ(char_class(7, '-'), kClassIgnored);
    EXPECT_EQ(char_class(200, 'a'), kClassLetter);
}

}  // namespace
}  // namespace controller
