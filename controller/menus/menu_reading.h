#pragma once
// Reading the menu box: what the reading commands say while the main menu
// is open and the PC cursor is active (review/menu_hand_over.h), and what
// the menus' own prompts say of their selection. The menu frame names the
// selected item (its place on the item line, row 1 of the box, and its hot
// letter); the help line is row 2 of the box.

#include "controller/review/menu_hand_over.h"

namespace controller {

struct MenusPart;
struct ReviewPart;

// Say character: the selected item's hot letter; none while a field is active.
void menu_say_hot_letter(MenusPart& resident);
// Say word: the selected item as the item line shows it.
void menu_say_item(MenusPart& resident);
// Say line: the selected item, then the help line.
void menu_say_item_and_help(MenusPart& resident);

// The review part's menu reader: one of the three, as the reading command asks.
void menu_reader(ReviewPart& resident, MenuReading what);

}  // namespace controller
