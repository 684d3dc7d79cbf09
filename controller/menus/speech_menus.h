#pragma once
// The universal speech menus: the rules of the speech text pipeline that
// apply to every voice channel (dictionary, numbers, symbols, pause, case,
// repeat filter, acronyms). Each returns 0 to stay in its caller, non-zero
// to leave all menus.

namespace controller {

struct MenusPart;

int universal_menu(MenusPart& resident);
int dictionary_menu(MenusPart& resident);
int numbers_menu(MenusPart& resident);
int symbols_menu(MenusPart& resident);
int case_menu(MenusPart& resident);
int filter_menu(MenusPart& resident);

}  // namespace controller
