#pragma once
// The main menu: the one way into the menus, run by the idle-time worker.

namespace controller {

struct MenusPart;

// Announces itself, shows the eight choices, hands each to its owner's menu
// and, when the user leaves, puts the screen back and says so.
void main_menu(MenusPart& resident);

}  // namespace controller
