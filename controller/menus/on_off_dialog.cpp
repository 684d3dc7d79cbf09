#include "controller/menus/on_off_dialog.h"

#include "controller/menus/menus_part.h"

namespace controller {

MenuOutcome on_off_dialog(MenusPart& resident, const OnOffDialog& dialog) {
    menu_set_title(resident, dialog.title.data());
    uint8_t result = menu_two_choice(resident, dialog.help_on, dialog.help_off,
                                     dialog.is_on(resident) ? kTwoChoiceOn : kTwoChoiceOff);
    if (result == kTwoChoiceLeaveAll) return MenuOutcome::kLeaveAll;
    if (result == kTwoChoiceOn || result == kTwoChoiceOff)
        dialog.set(resident, result == kTwoChoiceOn);
    return MenuOutcome::kStay;
}

}  // namespace controller
