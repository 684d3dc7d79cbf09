// The whole menu tree, walked with keys from the main menu: every menu,
// dialog and adjuster shows its title in the box and the box's attributes,
// on a colour and on a monochrome display, and a walk that chooses nothing
// changes no setting.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>

#include "controller/machine/settings_block.h"
#include "controller/menus/main_menu.h"
#include "tests/controller/menus/menus_test_support.h"

namespace controller {
namespace {

using namespace controller::testing;

// Into each menu and dialog and straight back out with Esc.
std::deque<pc::KeyWord> walk() {
    std::deque<pc::KeyWord> keys;
    auto add = [&](const std::string& letters) {
        for (char c : letters) keys.push_back(c == '\x1B' ? kEscKey : typed(c));
    };
    const std::string esc = "\x1B";
    add("V");                                            // Voice
    add("G" "E" + esc + "V" + esc + "R" + esc + "P" + esc + esc);  // Global Echo
    add("K" "E" + esc + "V" + esc + "R" + esc + "P" + esc + "I" + esc + "L" + esc + "K" + esc +
        esc);                                            // Keyboard Echo
    add("S" "E" + esc + "V" + esc + "R" + esc + "P" + esc + esc);  // Screen Echo
    add("P" "V" + esc + "R" + esc + "P" + esc + "I" + esc + esc);  // Speech Pad
    add("U" "D" "A" + esc + "E" + esc + esc + "N" + esc + "S" + esc + "P" + esc + "C" + esc +
        "F" + esc + "A" + esc + esc);                    // Universal Speech
    add(esc);                                            // back to the main menu
    add("C" "L" + esc + "S" + esc + esc);                // Configuration
    add("Q");                                            // no item's letter: a beep
    return keys;
}

const std::set<std::string> kTitles = {
    "════╣ YARO Main Menu 1.70 ╠════",    "══════╣ YARO Voice Menu ╠══════",
    "═══╣ YARO Global Echo Menu ╠═══",    "═══╣ Global Echoing oN/ofF ╠═══",
    "════╣ Adjust Global Rate ╠═════",    "════╣ Adjust Global Pitch ╠════",
    "══╣ YARO Keyboard Echo Menu ╠══",    "══╣ Adjust Keyboard Volume ╠═══",
    "═══╣ Adjust Keyboard Rate ╠════",    "═══╣ Adjust Keyboard Pitch ╠═══",
    "═══╣ Interruptable Keyboard ╠══",    "═══╣ Keyboard Labels On/Off ╠══",
    "═══╣ Keyboard Repeat On/Off ╠══",    "═══╣ YARO Screen Echo Menu ╠═══",
    "═══╣ Screen Echoing oN/ofF ╠═══",    "════╣ Adjust Screen Volume ╠═══",
    "═════╣ Adjust Screen Rate ╠════",    "════╣ Adjust Screen Pitch ╠════",
    "═╣ YARO Speech Pad Echo Menu ╠═",    "══╣ Adjust speechPad Volume ╠══",
    "═══╣ Adjust speechPad Rate ╠═══",    "══╣ Adjust speechPad Pitch ╠═══",
    "══╣ Interruptable SpeechPad ╠══",    "═╣ YARO Universal Speech Menu ╠",
    "════╣ YARO Dictionary Menu ╠═══",    "════╣ YARO Dictionary Add ╠════",
    "═══╣ YARO Dictionary Erase ╠═══",    "═════╣ YARO Numbers Menu ╠═════",
    "═════╣ YARO Symbols Menu ╠═════",    "═══╣ Adjust Pause Length ╠═════",
    "═╣ Case Sensitivity On/Off  ╠══",    "══════╣ YARO Filter Menu ╠═════",
    "═════╣ Acronyms On/Off  ╠══════",    "══╣ YARO Configuration Menu ╠══",
};

// The titles above are written in UTF-8; the screen holds code page 437.
std::string cp437(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        if (utf8.compare(i, 3, "═") == 0) {
            out += '\xCD';
            i += 3;
        } else if (utf8.compare(i, 3, "╣") == 0) {
            out += '\xB9';
            i += 3;
        } else if (utf8.compare(i, 3, "╠") == 0) {
            out += '\xCC';
            i += 3;
        } else {
            out += utf8[i++];
        }
    }
    return out;
}

struct Display {
    const char* name;
    pc::VideoAdapter adapter;
    uint8_t box;
    uint8_t highlight;
};

class MenuTree : public ::testing::TestWithParam<Display> {};

TEST_P(MenuTree, EveryMenuShowsItsTitleInTheBoxAttributes) {
    const Display& display = GetParam();
    MenuPc pc({display.adapter});
    pc.clear_screen();
    std::deque<pc::KeyWord> keys = walk();
    std::set<std::string> seen;
    int wrong_box = 0, wrong_highlight = 0, waits = 0;
    pc.watch.each = [&](pc::Machine&) {
        MenuState& menus = pc.resident.menus;
        if (!menus.waiting_for_key || pc::peek_key(pc.machine.memory)) return;
        ++waits;
        seen.insert(pc.row(0, 22, 31));
        for (int r = 0; r < 4; ++r)
            if (pc.attribute(r, r == 1 ? 0 : 40) != display.box) ++wrong_box;
        if (pc.attribute(1, menus.frame.position + 1) != display.highlight) ++wrong_highlight;
        if (keys.empty()) {
            pc.keys({kEscKey});  // out of the main menu
            return;
        }
        pc.keys({keys.front()});
        keys.pop_front();
    };
    const SettingsBlock before = pc.resident.settings;
    main_menu(pc.resident);
    pc.watch.each = nullptr;

    EXPECT_TRUE(keys.empty());
    std::set<std::string> expected;
    for (const std::string& title : kTitles) expected.insert(cp437(title));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(wrong_box, 0);
    EXPECT_EQ(wrong_highlight, 0);
    EXPECT_GT(waits, 60);
    EXPECT_EQ(std::memcmp(&before, &pc.resident.settings, sizeof before), 0);
    EXPECT_EQ(pc.menu_beeps(), 1);  // the Q
    // Closed: the screen as it was.
    EXPECT_EQ(pc.row(0), std::string(80, ' '));
    EXPECT_EQ(pc.attribute(0, 0), 0x07);
}

INSTANTIATE_TEST_SUITE_P(Displays, MenuTree,
                         ::testing::Values(Display{"Colour", pc::VideoAdapter::kEga, 0x0C, 0x40},
                                           Display{"Mono", pc::VideoAdapter::kMono, 0x0F, 0x70}),
                         [](const ::testing::TestParamInfo<Display>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace controller
