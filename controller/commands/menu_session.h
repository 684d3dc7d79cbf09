#pragma once
// The menu session: whether the spoken menus are open, where the PC cursor
// was when they were asked for and which cursor was active, and whether a
// menu's action has already spoken its result. The idle-time worker opens
// and closes the session; the reading commands, the keyboard hooks and the
// menus' actions read it, so it lies below them all.

#include <cstdint>

namespace controller {

struct MenuSession {
    uint8_t open = 0;
    // The PC cursor when the menu was asked for, and which cursor was
    // active; menu actions may change both (a search that leaves the YARO
    // cursor on what it found).
    uint8_t pc_row = 0;
    uint8_t pc_col = 0;
    uint8_t yaro_active = 0;
    // The action spoke its own result: leaving the menus says nothing more.
    uint8_t result_spoken = 0;
    // The launcher was given the spoken-menus switch: YARO+8 turns the
    // option off and on (its command has a handler).
    uint8_t spoken_menus_offered = 0;
};

}  // namespace controller
