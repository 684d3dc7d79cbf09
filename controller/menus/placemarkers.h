#pragma once
// Placemarkers and Go To, the last two items of the main menu: a place of
// the active cursor kept under a key of the user's choice (any key, read in
// key capture mode, so command keys too), the cursor put back there, or the
// YARO cursor sent to a typed row and column. The dialogs change the cursor
// only through the menu-time values, so the new place holds once the menu
// has closed.

#include <cstdint>
#include <optional>

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

// Entries by scan code 0 to 88 and column 0 to 4 (plain, YARO key, Ctrl,
// Alt, Shift): byte 0 the row (bit 7 set for a place of the PC cursor),
// byte 1 the column; 0x7F 0x7F is empty.
inline constexpr int kPlacemarkerScans = 89;
inline constexpr int kPlacemarkerColumns = 5;
inline constexpr uint8_t kPlacemarkerEmpty = 0x7F;
inline constexpr uint8_t kPlacemarkerPcCursor = 0x80;

// The main menu's actions for P and G.
MenuOutcome placemarker_set(MenusPart& resident);
MenuOutcome go_to_dialog(MenusPart& resident);
// The placemarker step of Go To: on to the position field (Enter or Down),
// back to the main menu (Esc or Up), or a place reached, which the menus
// leave as its result (already spoken) or the route says.
enum class PlacemarkerGo : uint8_t {
    kAskPosition,
    kBack,
    kReached,
};
PlacemarkerGo placemarker_go(MenusPart& resident);

// A typed position, each part 1-based or absent.
struct Position {
    std::optional<int> row;
    std::optional<int> column;
};
Position parse_position(const uint8_t* text);
// The YARO cursor to the parts given, active once the menus close; 1.
MenuOutcome go_to_position(MenusPart& resident, const Position& position);

// The entry of a key (modifier byte as captured, scan code), or -1 for a
// scan code beyond the table.
int placemarker_index(uint8_t modifier, uint8_t scan);

}  // namespace controller
