#pragma once
// The reading commands while the main menu is open and the PC cursor is
// active: they read the menu box instead of the screen. The menu frame
// names the selected item (its place on the item line, row 1 of the box,
// and its hot letter); the help line is row 2 of the box.

namespace controller {

struct Resident;

// The main menu is open and the PC cursor active.
bool menu_reading(const Resident& resident);

// Say character: the selected item's hot letter; none while a field is active.
void menu_say_hot_letter(Resident& resident);
// Say word: the selected item as the item line shows it.
void menu_say_item(Resident& resident);
// Say line: the selected item, then the help line.
void menu_say_item_and_help(Resident& resident);

}  // namespace controller
