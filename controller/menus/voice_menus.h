#pragma once
// The voice menus: volume, rate and pitch of the three voice channels,
// keyboard and screen echo, interruptable speech, keyboard labels and key
// repeat. Each returns what it leaves its caller to do.

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

MenuOutcome voice_menu(MenusPart& resident);
MenuOutcome global_echo_menu(MenusPart& resident);
MenuOutcome keyboard_echo_menu(MenusPart& resident);
MenuOutcome keyboard_echo_submenu(MenusPart& resident);
MenuOutcome screen_echo_menu(MenusPart& resident);
MenuOutcome speech_pad_menu(MenusPart& resident);

}  // namespace controller
