#pragma once
// The universal speech menus: the rules of the speech text pipeline that
// apply to every voice channel (dictionary, numbers, symbols, pause, case,
// repeat filter, acronyms). Each returns 0 to stay in its caller, non-zero
// to leave all menus.

namespace controller {

struct Resident;

int universal_menu(Resident& resident);
int dictionary_menu(Resident& resident);
int numbers_menu(Resident& resident);
int symbols_menu(Resident& resident);
int case_menu(Resident& resident);
int filter_menu(Resident& resident);

}  // namespace controller
