// How keys are shown in a macro's listing and named with their modifier.

#include "controller/keyboard/key_names.h"

#include <gtest/gtest.h>

namespace controller {
namespace {

// A text starts with a blank so that the keys of a macro can be joined without a separator. The
// pair 0, 0 gives an empty text, without even the blank.
TEST(KeyNames, MacroKeyTexts) {
    struct Case {
        uint8_t character;
        uint8_t scan;
        const char* text;
    };
    // Character 1 with scan code 0x1E comes out as " ^A", while 'a' with the same scan code is "
    // a", so the character decides before the scan code does.
    const Case cases[] = {
        {0, 0, ""},           {0, 0x3B, " F1"},     {0, 0x68, " ~F1"},  {13, 0x1C, " Enter"},
        {27, 0x01, " Esc"},   {8, 0x0E, " Bs"},     {1, 0x1E, " ^A"},   {' ', 0x39, " Sp"},
        {'+', 0x4E, " ~Pad+"}, {'-', 0x0C, " -"},   {'a', 0x1E, " a"},  {'~', 0x29, " ~"},
        {0x80, 0, " "},       {0xFE, 0x48, " "},    {0, 0xA6, " ~Enter"}, {0, 0xC0, "  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(macro_key_text(c.character, c.scan), c.text)
            << int{c.character} << " " << int{c.scan};
    // A command key shows its name, or "Yaro" without one.
    EXPECT_EQ(macro_key_text(0xFF, 0x01).substr(0, 1), " ");
    // The name of command 1 is left open here; something must follow the blank.
    EXPECT_GT(macro_key_text(0xFF, 0x01).size(), 1u);
}

// These names end in a blank, unlike the listing texts, which begin with one.
TEST(KeyNames, MacroKeyNames) {
    struct Case {
        uint8_t modifier;
        uint8_t scan;
        const char* name;
    };
    // Bits 0x01 and 0x02 both give "shift". Modifier 0x0C combines the alt and control bits, and
    // the result, "A ", has no modifier word at all.
    const Case cases[] = {
        {0x08, 0x32, "alt M "},       {0x08, 0x3B, "alt F1 "},   {0x04, 0x1E, "control A "},
        {0x01, 0x0F, "shift Tab "},   {0x02, 0x0F, "shift Tab "}, {0x80, 0x48, "zero Up "},
        {0x20, 0x47, "numloc Home "}, {0x40, 0x1E, "home A "},   {0x00, 0x3F, "F5 "},
        {0x0C, 0x1E, "A "},           {0x00, 0x00, "  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(macro_key_name(c.modifier, c.scan), c.name)
            << int{c.modifier} << " " << int{c.scan};
}

}  // namespace
}  // namespace controller
