#include "controller/keyboard/hook_links.h"

namespace controller {

// Until their subsystems exist: no route ever runs, nothing is monitored,
// the YARO cursor never takes the hardware cursor, say all never runs and no
// macro is ever defined. Screen echo brings its own (screen_echo.cpp).

bool route_in_progress(Resident&) { return false; }
bool route_step(Resident&) { return false; }

void monitor_check(Resident&) {}

void pc_cursor_give_back(Resident&) {}
void pc_cursor_refresh(Resident&) {}

bool say_all_holds_mute(Resident&) { return false; }

bool macro_definition_active(Resident&) { return false; }
void macro_definition_event(Resident&, HardwareKey&) {}
void macro_definition_key(Resident&) {}
void macro_record_key(Resident&) {}
bool macro_recording(Resident&) { return false; }
bool macro_defined_for(Resident&, int) { return false; }
void macro_start_for(Resident&, int) {}
void macro_pump(Resident&) {}

}  // namespace controller
