#pragma once
// The Enhance and Search items of the main menu: the enhancement menu with
// its colour, highlight and say-enhancement menus, the string search's Find
// field, and the options dialog that both ask for the frame, the start and
// the direction of a search.

#include <cstdint>

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

// How the search options prompt ended: options given, cancelled (Esc, Up),
// or leave all menus.
enum class OptionsAsked : uint8_t {
    kGiven,
    kCancel,
    kLeaveAll,
};

struct SearchOptions {
    uint8_t start = 0;
    uint8_t direction = 0;
    uint8_t frame = 0;
};

OptionsAsked ask_search_options(MenusPart& resident, SearchOptions& options);

MenuOutcome enhancement_menu(MenusPart& resident);
MenuOutcome string_search_menu(MenusPart& resident);

}  // namespace controller
