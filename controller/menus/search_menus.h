#pragma once
// The Enhance and Search items of the main menu: the enhancement menu with
// its colour, highlight and say-enhancement menus, the string search's Find
// field, and the options dialog that both ask for the frame, the start and
// the direction of a search.

#include <cstdint>

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

// Results of ask_search_options besides 0.
inline constexpr uint8_t kOptionsCancel = 27;
inline constexpr uint8_t kOptionsLeaveAll = 0xFF;

struct SearchOptions {
    uint8_t start = 0;
    uint8_t direction = 0;
    uint8_t frame = 0;
};

uint8_t ask_search_options(MenusPart& resident, SearchOptions& options);

MenuOutcome enhancement_menu(MenusPart& resident);
MenuOutcome string_search_menu(MenusPart& resident);

}  // namespace controller
