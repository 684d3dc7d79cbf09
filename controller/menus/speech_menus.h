#pragma once
// The universal speech menus: the rules of the speech text pipeline that
// apply to every voice channel (dictionary, numbers, symbols, pause, case,
// repeat filter, acronyms). Each returns what it leaves its caller to do.

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

MenuOutcome universal_menu(MenusPart& resident);
MenuOutcome dictionary_menu(MenusPart& resident);
MenuOutcome numbers_menu(MenusPart& resident);
MenuOutcome symbols_menu(MenusPart& resident);
MenuOutcome case_menu(MenusPart& resident);
MenuOutcome filter_menu(MenusPart& resident);

}  // namespace controller
