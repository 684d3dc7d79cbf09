#pragma once
// What a menu's action (a dialog, a submenu, a choice) leaves the menus to
// do: the menu it was chosen in goes on, or every menu closes.

#include <cstdint>

namespace controller {

enum class MenuOutcome : uint8_t {
    kStay,
    kLeaveAll,
};

}  // namespace controller
