// The class table rows against the symbol levels.

#include "controller/text/char_class.h"

#include <gtest/gtest.h>

#include "controller/machine/settings_block.h"

namespace controller {
namespace {

// Checks char_class, which maps a symbol level and a character code to a class. Letters, digits
// and the blank must keep their class at each level; the symbols, control codes and high codes
// tried depend on it, and a level past the table falls back to the quietest row.
TEST(CharClassTable, LettersDigitsAndBlankAtEveryLevel) {
    for (uint8_t level = 0; level < kSymbolLevels; ++level) {
        EXPECT_EQ(char_class(level, 'A'), kClassLetter);
        EXPECT_EQ(char_class(level, 'z'), kClassLetter);
        EXPECT_EQ(char_class(level, '0'), kClassDigit);
        EXPECT_EQ(char_class(level, '9'), kClassDigit);
        EXPECT_EQ(char_class(level, ' '), kClassBlank);
    }
}

TEST(CharClassTable, TheCodePagesAccentedLettersAreLettersAtEveryLevel) {
    // Ç ü é ... Ö Ü (0x80 to 0x9A) and á í ó ú ñ Ñ (0xA0 to 0xA5); the signs
    // between and after them are not.
    for (uint8_t level = 0; level < kSymbolLevels; ++level) {
        for (unsigned code = 0x80; code <= 0xFF; ++code) {
            const bool letter = code <= 0x9A || (code >= 0xA0 && code <= 0xA5);
            EXPECT_EQ(char_class(level, static_cast<uint8_t>(code)) == kClassLetter, letter)
                << "level " << int{level} << " code " << code;
        }
    }
}

TEST(CharClassTable, CapitalsAndUpperCaseOfTheAccentedLetters) {
    struct Row {
        uint8_t small, capital;
    };
    // ç Ç, ü Ü, é É, ä Ä, å Å, æ Æ, ö Ö, ñ Ñ
    const Row pairs[] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                         {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
    for (const Row& row : pairs) {
        EXPECT_EQ(to_upper(row.small), row.capital) << int{row.small};
        EXPECT_EQ(to_upper(row.capital), row.capital) << int{row.capital};
        EXPECT_TRUE(is_capital(row.capital)) << int{row.capital};
        EXPECT_FALSE(is_capital(row.small)) << int{row.small};
    }
    // â, è, á, ú, ÿ have no capital in the code page: small, and kept.
    for (uint8_t small : {0x83, 0x8A, 0xA0, 0xA3, 0x98}) {
        EXPECT_EQ(to_upper(small), small) << int{small};
        EXPECT_FALSE(is_capital(small)) << int{small};
    }
    EXPECT_EQ(to_upper('q'), 'Q');
    EXPECT_TRUE(is_capital('Q'));
    EXPECT_EQ(to_upper(0xE1), 0xE1);  // sharp s, among the graphics
    EXPECT_FALSE(is_capital(0xE2));   // the code page's Gamma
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
        {31, 3, 0, 0, 0},   {127, 3, 0, 0, 0},  {0x9B, 3, 0, 0, 0}, {0x9F, 3, 0, 0, 0},
        {0xA6, 3, 0, 0, 0}, {0xB3, 3, 0, 0, 0}, {0xCD, 3, 0, 0, 0}, {0xDB, 3, 0, 0, 0},
        {0xE0, 3, 0, 0, 0}, {0xE1, 3, 0, 0, 0}, {0xFE, 3, 0, 0, 0}, {255, 3, 0, 0, 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        EXPECT_EQ(char_class(kSymbolLevelAll, row.c), row.all) << int{row.c};
        EXPECT_EQ(char_class(kSymbolLevelMost, row.c), row.most) << int{row.c};
        EXPECT_EQ(char_class(kSymbolLevelSome, row.c), row.some) << int{row.c};
        EXPECT_EQ(char_class(kSymbolLevelNone, row.c), row.none) << int{row.c};
    }
}

// At level all a dash has class 3, so the ignored class here shows the fallback is not the first
// row. Letters stay letters even then.
TEST(CharClassTable, LevelOutOfRangeReadsAsNone) {
    EXPECT_EQ(char_class(7, '-'), kClassIgnored);
    EXPECT_EQ(char_class(200, 'a'), kClassLetter);
}

}  // namespace
}  // namespace controller
