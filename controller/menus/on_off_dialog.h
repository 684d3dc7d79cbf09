#pragma once
// The on/off dialogs: a setting turned on or off in the two-choice menu
// (oN, ofF), each described by one record, run by one function.

#include "controller/menus/menu_engine.h"
#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

struct OnOffDialog {
    MenuTitle title;
    const char* help_on;
    const char* help_off;
    bool (*is_on)(const MenusPart& resident);
    void (*set)(MenusPart& resident, bool on);
};

// The title, then the two-choice menu starting on the setting as it
// stands; a choice sets it, Esc and Up leave it.
MenuOutcome on_off_dialog(MenusPart& resident, const OnOffDialog& dialog);

}  // namespace controller
