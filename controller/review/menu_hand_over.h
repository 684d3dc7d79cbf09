#pragma once
// The reading commands while the main menu is open and the PC cursor is
// active: they read the menu box instead of the screen. The box is the
// menus' own (menus/menu_reading.h); the reading commands hand the reading
// over to them through the review part's menu reader, which the Resident
// sets once.

#include <cstdint>

namespace controller {

struct ReviewPart;

// What the reading commands ask of the box.
enum class MenuReading : uint8_t {
    kHotLetter,    // say character: the selected item's hot letter
    kItem,         // say word: the selected item as the item line shows it
    kItemAndHelp,  // say line: the selected item, then the help line
};
using MenuReader = void (*)(ReviewPart& resident, MenuReading what);

// The main menu is open and the PC cursor active.
bool menu_reading(const ReviewPart& resident);
// The box read as asked, by the menus; nothing when no reader is set.
void menu_read(ReviewPart& resident, MenuReading what);

}  // namespace controller
