/*
 * Lets the lower parts call code that stands above them without knowing the Resident type.
 * set_hand_over_points stores function pointers in the resident, and most lead to small adapters
 * here that cast the part they are given back to the Resident and pass the call on. The Resident
 * constructor runs it, so the pointers are in place before any part can use them.
 */
#include "controller/core/hand_over_points.h"

#include "controller/core/idle_worker.h"
#include "controller/core/residency.h"
#include "controller/core/resident.h"
#include "controller/core/screen_echo.h"
#include "controller/core/service.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/menu_reading.h"
#include "controller/menus/spoken_menus.h"

namespace controller {

namespace {

// A lower part reaches these only through the Resident that set them, so
// the part is the Resident's own.
Resident& whole(KeyboardPart& part) {
    return static_cast<Resident&>(part);
}

bool echo_quiet(KeyboardPart& part) {
    return screen_quiet(whole(part));
}
void echo_flush_for(KeyboardPart& part) {
    echo_flush(whole(part));
}
void echo_restart_for(KeyboardPart& part) {
    echo_restart_quiet_time(whole(part));
}
bool echo_text_pending(const KeyboardPart& part) {
    return static_cast<const Resident&>(part).echo.text_pending != 0;
}
void echo_key_asked_for(KeyboardPart& part) {
    echo_key_asked(whole(part));
}
void echo_drop_for(KeyboardPart& part) {
    echo_drop_for_key(whole(part));
}

void settings_message_in_menu(SettingsPart& part, const char* text) {
    menu_message(static_cast<Resident&>(part), nullptr, text);
}

uint8_t call_service_for(MenusPart& part, uint8_t function, std::string_view name) {
    return service_call(static_cast<Resident&>(part), function, name);
}

void run_command_above(KeyboardPart& part, uint8_t number) {
    Resident& resident = whole(part);
    switch (number) {
        case command::kMenu:
            open_main_menu(resident);
            return;
        case command::kRemove:
            remove_resident(resident);
            return;
        case command::kSpokenMenus:
            toggle_spoken_menus(resident);
            return;
        // A number outside these three is ignored, with nothing spoken and no result to tell the
        // caller.
        default:
            return;
    }
}

}  // namespace

void set_hand_over_points(Resident& resident) {
    resident.menu_reader = menu_reader;
    // The list fills screen_echo by position. Four of the six entries share one signature, so two
    // of them swapped would still compile and only misbehave at run time.
    resident.screen_echo = {echo_quiet,        echo_flush_for,     echo_restart_for,
                            echo_text_pending, echo_key_asked_for, echo_drop_for};
    resident.commands_above = run_command_above;
    resident.menu_message = settings_message_in_menu;
    resident.call_service = call_service_for;
}

}  // namespace controller
