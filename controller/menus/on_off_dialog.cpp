/*
 * Runs any on/off setting from its record: the present state picks the starting choice, a choice
 * of on or off goes through the record's setter before it is spoken, and leaving the menu changes
 * nothing.
 */
#include "controller/menus/on_off_dialog.h"

#include "controller/menus/menus_part.h"
#include "controller/menus/spoken_menus.h"

namespace controller {

MenuOutcome on_off_dialog(MenusPart& resident, const OnOffDialog& dialog) {
    menu_set_title(resident, dialog.title.data());
    const TwoChoice choice =
        menu_two_choice(resident, dialog.help_on, dialog.help_off, dialog.is_on(resident));
    if (choice == TwoChoice::kLeaveAll) return MenuOutcome::kLeaveAll;
    if (choice == TwoChoice::kOn || choice == TwoChoice::kOff) {
        dialog.set(resident, choice == TwoChoice::kOn);
        spoken_done(resident, choice == TwoChoice::kOn ? "on" : "off");
    }
    return MenuOutcome::kStay;
}

}  // namespace controller
