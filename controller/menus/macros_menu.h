#pragma once
// The macros menu: Revise (make or change a macro in the macro editor),
// Duplicate (copy a macro to another key), Erase and Identify (hear the keys
// that have macros), and the prompt that asks for a macro key.

#include <cstdint>

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

// A macro key: its modifier byte and scan code; (0, 0) when the user went
// back.
struct MacroKey {
    uint8_t modifier = 0;
    uint8_t scan = 0;
};

// Asks for a key with the prompt in the item line and the help below: the
// next key pressed, whatever it is, read in key capture mode. Ctrl+Shift+Up
// gives the key (0, 0); Ctrl+Shift+Esc leaves all menus. Otherwise the
// dialog goes on (kStay).
MenuOutcome ask_macro_key(MenusPart& resident, const char* prompt, const char* help,
                          MacroKey& key);

// The main menu's M.
MenuOutcome macros_menu(MenusPart& resident);

}  // namespace controller
