#include "controller/keyboard/hook_links.h"

#include "controller/core/resident.h"
#include "controller/core/screen_echo.h"
#include "controller/review/reading.h"

namespace controller {

// No macro is ever defined.

bool macro_definition_active(Resident&) {
    return false;
}
void macro_definition_event(Resident&, HardwareKey&) {}
void macro_definition_key(Resident&) {}
void macro_record_key(Resident&) {}
bool macro_recording(Resident&) {
    return false;
}
bool macro_defined_for(Resident&, int) {
    return false;
}
void macro_start_for(Resident&, int) {}
// With no macro to play: the pump only hands over the pending command, once
// what screen echo captured has been spoken (and, in emulation mode, the
// screen has been quiet for the quiet delay), so that the reading after a
// routed key comes after what the application wrote in answer to it.
void macro_pump(Resident& resident) {
    if (resident.echo.text_pending != 0) return;
    if (resident.mode_state.emulation != 0 && !screen_quiet(resident)) return;
    pending_command_pump(resident);
}
void macro_menu_feed(Resident&) {}
bool macro_playing(Resident&) {
    return false;
}
void macro_playback_stop(Resident&) {}
void macro_feed_resume(Resident&) {}

}  // namespace controller
