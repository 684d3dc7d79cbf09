#pragma once
// The voice menus: volume, rate and pitch of the three voice channels,
// keyboard and screen echo, interruptable speech, keyboard labels and key
// repeat. Each returns 0 to stay in its caller, non-zero to leave all menus.

namespace controller {

struct MenusPart;

int voice_menu(MenusPart& resident);
int global_echo_menu(MenusPart& resident);
int keyboard_echo_menu(MenusPart& resident);
int keyboard_echo_submenu(MenusPart& resident);
int screen_echo_menu(MenusPart& resident);
int speech_pad_menu(MenusPart& resident);

}  // namespace controller
