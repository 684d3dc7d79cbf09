#include "controller/menus/main_menu.h"

#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "controller/menus/menus_part.h"
#include "controller/menus/config_menu.h"
#include "controller/menus/frames_menu.h"
#include "controller/menus/macros_menu.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/placemarkers.h"
#include "controller/menus/search_menus.h"
#include "controller/menus/spoken_menus.h"
#include "controller/menus/voice_menus.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/speak_text.h"

namespace controller {

namespace {

constexpr MenuTitle kTitle = menu_title(4, " YARO Main Menu 1.70 ", 4);

constexpr std::array<MenuItem, 8> kItems{{
    {1, 5, 'V', "Adjust all voice parameters"},
    {8, 11, 'C', "Load from disk or save to disk a configuration file"},
    {21, 6, 'F', "Speak, activate, quiet, or revise a frame"},
    {29, 5, 'M', "Create, revise, duplicate, or erase a macro"},
    {36, 7, 'E', "Find and speak screen enhancements or colors"},
    {45, 6, 'S', "Search forward or backward on the screen for a string of characters"},
    {53, 4, 'G', "Go to a placemarker or a screen row and column"},
    {59, 12, 'P', "Mark the place of the active cursor"},
}};

constexpr MenuRecord kMainMenu =
    menu_record(kTitle.data(),
                "Voice  Configfiles  Frames  Macro  Enhance  Search  Goto  Placemarkers", kItems);

// A main-menu choice.
using MenuAction = MenuOutcome (*)(MenusPart& resident);

// Each choice goes to the menu of the subsystem that owns it. A choice whose
// menu is not there yet (nullptr) gives the menu beep and the main menu
// stays. To hook a menu in, include its header and put its function in the
// row of its letter:
//   E enhancement_menu, S string_search_menu (menus/search_menus.h)
//   G go_to_dialog, P placemarker_set (menus/placemarkers.h)
struct Choice {
    uint8_t letter;
    MenuAction action;
};
constexpr std::array<Choice, 8> kChoices{{
    {'V', voice_menu},
    {'C', config_menu},
    {'F', frames_menu},
    {'M', macros_menu},
    {'E', enhancement_menu},
    {'S', string_search_menu},
    {'G', go_to_dialog},
    {'P', placemarker_set},
}};

constexpr std::string_view kAnnouncement = "yaro main menu";
constexpr std::string_view kLeaving = "ex it ing";
constexpr std::string_view kPause = "   ";

MenuOutcome dispatch(MenusPart& resident, uint8_t letter) {
    for (const Choice& choice : kChoices) {
        if (choice.letter != letter) continue;
        if (choice.action != nullptr) return choice.action(resident);
        menu_beep(resident);
        return MenuOutcome::kStay;
    }
    return MenuOutcome::kStay;
}

void bind_menus(MenusPart& resident) {
    // The records are bound to their item arrays where they are defined;
    // only the two-choice menu, whose items change with each use, is bound
    // here.
    menu_bind_two_choice(resident);
    resident.menus.menus_bound = 1;
}

}  // namespace

void main_menu(MenusPart& resident) {
    MenuState& menus = resident.menus;
    if (menus_visible(resident)) {
        set_plain_text(resident.text.range,
                       std::span<const uint8_t>(
                           reinterpret_cast<const uint8_t*>(kAnnouncement.data()),
                           kAnnouncement.size()));
        speak_text(resident, kChannelKeyboard, 1);
    }
    if (!menus.menus_bound) bind_menus(resident);
    menus.box_drawn = 0;
    // The announcement named the menu: spoken menus go on with its item.
    menu_set_texts(resident, kMainMenu.title, kMainMenu.item_line);
    spoken_menus_title_said(resident);

    uint8_t letter = 'V';
    MenuOutcome returned = MenuOutcome::kStay;
    do {
        letter = menu_run(resident, kMainMenu, letter);
        if (letter == kMenuLeaveAll)
            returned = MenuOutcome::kLeaveAll;
        else if (letter != kMenuBack)
            returned = dispatch(resident, letter);
    } while (letter != kMenuBack && returned == MenuOutcome::kStay);

    menu_close(resident);
    // A word the spoken menus said last ("activated") is heard out.
    const int cut_short = menus.spoken.keep ? 0 : 1;
    menus.spoken.keep = 0;
    menus.spoken.title = nullptr;
    if (!resident.menu_session.result_spoken && menus_visible(resident)) {
        resident.synth.speech_on = 0xFF;
        speak_raw(resident, kLeaving.data(), static_cast<int>(kLeaving.size()) - 1,
                  kChannelKeyboard, cut_short);
        speak_raw(resident, kPause.data(), static_cast<int>(kPause.size()) - 1, kChannelKeyboard,
                  0);
    }
    resident.menu_session.result_spoken = 0;
}

}  // namespace controller
