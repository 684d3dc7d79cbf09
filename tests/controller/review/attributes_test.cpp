// Say enhancement: the colour names by say mode, the monochrome names by
// the whole attribute byte, the display kind from the equipment word, and
// the cell the attribute is taken from.

#include "controller/review/attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/commands/command_numbers.h"
#include "controller/review/screen_model.h"
#include "pc/bios_data.h"
#include "pc/bios_equipment.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::ReviewPc;
using Words = std::vector<std::string>;

class SayEnhancement : public ::testing::Test {
protected:
    void SetUp() override { pc.clear_screen(); }
    void set_display(bool monochrome) {
        pc::Memory& memory = pc.machine.memory;
        // Only the video bits of the BIOS equipment word change. The mono setting fills them, and
        // 0x0020 stands for an 80-column colour display.
        uint16_t word = pc::bios::read16(memory, pc::bios::kEquipment);
        word = static_cast<uint16_t>((word & ~pc::equipment::kVideoMask) |
                                     (monochrome ? pc::equipment::kVideoMono : 0x0020));
        memory.write16(pc::bios::address(pc::bios::kEquipment), word);
    }
    // The attribute under the YARO cursor on row 5, column 2.
    Words say(uint8_t attribute) {
        // The neighbours get 0x07, so on a colour display reading the wrong cell would name other
        // colours than the ones under test.
        pc.write(5, 0, "ab", 0x07);
        pc.write(5, 2, "c", attribute);
        pc.yaro_at(5, 2);
        pc.run(command::kSayEnhancement);
        return pc.spoken();
    }

    ReviewPc pc;
};

TEST_F(SayEnhancement, EachSayModeNamesItsColours) {
    struct Case {
        uint8_t mode, attribute;
        const char* said;
    };
    // The low digit picks the foreground and the high digit the background: 0x17 is 7, white, on
    // 1, blue. Blanks in the expected words count, as the comparison is exact.
    const Case cases[] = {
        {kSayForeground, 0x17, "white "},
        {kSayBackground, 0x17, "blue "},
        {kSayBoth, 0x17, "white   on  blue "},
        {kSayForeground, 0x4E, "yellow "},
        {kSayBackground, 0x4E, "red "},
        {kSayBoth, 0x4E, "yellow   on  red "},
        {kSayBoth, 0x1F, "bright white   on  blue "},
        // With blinking enabled the blink bit makes the background 9.
        {kSayBoth, 0x9E, "yellow   on  light blue "},
        {kSayBoth, 0xDD, "light magenta   on  light magenta "},
        {kSayBoth, 0x80, "black   on  gray "},
    };
    set_display(false);
    for (const Case& c : cases) {
        pc.resident.attributes.enhancement_say_mode = c.mode;
        EXPECT_EQ(say(c.attribute), Words{c.said}) << int(c.mode) << " " << int(c.attribute);
    }
    pc.resident.attributes.enhancement_say_mode = 0;
    EXPECT_TRUE(say(0x17).empty()) << "mode 0 says nothing";
}

// The byte is looked up as a whole and not split into digits. 0x07 is "normal", but 0x17 has no
// name of its own even though it ends in the same digit.
TEST_F(SayEnhancement, AMonochromeDisplayNamesTheWholeByte) {
    struct Case {
        uint8_t attribute;
        const char* said;
    };
    const Case cases[] = {
        {0x01, "normal underlined"},
        {0x07, "normal"},
        {0x09, "intense underlined"},
        {0x0F, "intense"},
        {0x70, "reverse image"},
        {0x78, "intense reverse "},
        {0x81, "blinking normal underlined"},
        {0x87, "blinking normal"},
        {0x89, "blinking intense underlined"},
        {0x8F, "blinking intense"},
        {0xF0, "blinking reverse "},
        // The apostrophe is a symbol of its own to the text rules.
        {0x00, "I don' t know"},
        {0x17, "I don' t know"},
    };
    set_display(true);
    for (const Case& c : cases) EXPECT_EQ(say(c.attribute), Words{c.said}) << int(c.attribute);
    // Mode 0 silences the colour names, yet here the name is still spoken.
    pc.resident.attributes.enhancement_say_mode = 0;
    EXPECT_EQ(say(0x70), Words{"reverse image"}) << "the say mode is for colours";
}

// Two cells compete: the YARO cursor's with 0x17 and the PC cursor's with 0x24. With the YARO
// cursor inactive the second must win, giving red (4) on green (2). Its cell is blank and lies
// past the end of "text", so neither may be skipped. Both colours are spoken without setting a
// mode, so this also relies on the initial say mode.
TEST_F(SayEnhancement, TheAttributeIsThePcCursorsCellWhenItIsActiveBlankCellsIncluded) {
    set_display(false);
    pc.write(7, 0, "text", 0x07);
    pc.write(7, 30, " ", 0x24);  // right of the line's text
    pc.write(2, 2, "y", 0x17);
    pc.yaro_at(2, 2);
    set_yaro_active(pc.resident, false);
    pc.set_pc_cursor(7, 30);
    pc.run(command::kSayEnhancement);
    EXPECT_EQ(pc.spoken(), Words{"red   on  green "});
}

// In help mode the command speaks its own name in place of its result, so no colour may follow.
TEST_F(SayEnhancement, HelpModeSaysTheNameOnly) {
    pc.resident.modes.help_mode_flag = 0xFF;
    EXPECT_EQ(say(0x17), Words{"say enhancement "});
}

}  // namespace
}  // namespace controller
