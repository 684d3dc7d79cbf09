#pragma once
// Placemarkers and Go To, the last two items of the main menu: a place of
// the active cursor kept under a key of the user's choice (any key, read in
// key capture mode, so command keys too), the cursor put back there, or the
// YARO cursor sent to a typed row and column. The dialogs change the cursor
// only through the menu-time values, so the new place holds once the menu
// has closed.

#include <cstdint>
#include <optional>

namespace controller {

struct MenusPart;

// Entries by scan code 0 to 88 and column 0 to 4 (plain, YARO key, Ctrl,
// Alt, Shift): byte 0 the row (bit 7 set for a place of the PC cursor),
// byte 1 the column; 0x7F 0x7F is empty.
inline constexpr int kPlacemarkerScans = 89;
inline constexpr int kPlacemarkerColumns = 5;
inline constexpr uint8_t kPlacemarkerEmpty = 0x7F;
inline constexpr uint8_t kPlacemarkerPcCursor = 0x80;

// The main menu's actions for P and G: 0 to stay, 1 to leave all menus.
int placemarker_set(MenusPart& resident);
int go_to_dialog(MenusPart& resident);
// The placemarker step of Go To: 0 to go on to the position field, 1 back
// to the main menu, 2 when a place was reached.
int placemarker_go(MenusPart& resident);

// A typed position, each part 1-based or absent.
struct Position {
    std::optional<int> row;
    std::optional<int> column;
};
Position parse_position(const uint8_t* text);
// The YARO cursor to the parts given, active once the menus close; 1.
int go_to_position(MenusPart& resident, const Position& position);

// The entry of a key (modifier byte as captured, scan code), or -1 for a
// scan code beyond the table.
int placemarker_index(uint8_t modifier, uint8_t scan);

}  // namespace controller
