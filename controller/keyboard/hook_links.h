#pragma once
// Where the keyboard hooks hand over to the other subsystems: screen echo's
// quiet-time flush, routing, the monitored spots, the hand-back of the
// hardware cursor, say all, and macro definition, recording, playback and
// the pump. The hooks call these at the points where the work belongs.
//
// hook_links.cpp defines each of them as "nothing to do" until its
// subsystem exists; a subsystem that brings its own definition takes the
// one there out.

#include <cstdint>

namespace controller {

struct Resident;
struct HardwareKey;

// Routing: whether a route is moving the application's cursor, and one step
// of it for the INT 16h function the application asked for (read, key
// status, other); true when the step wants the service hook's pass to start
// again. It does nothing while no route is in progress.
bool route_in_progress(Resident& resident);
bool route_step(Resident& resident, uint8_t request);

// The next monitored screen spot.
void monitor_check(Resident& resident);

// Screen echo: the screen has been quiet for the quiet delay; the flush of
// what is left to say; and a fresh start of the quiet time (the mute key
// ends it as a screen write would).
bool screen_quiet(Resident& resident);
void echo_flush(Resident& resident);
void echo_restart_quiet_time(Resident& resident);

// The PC cursor: the hardware cursor given back to the application (when the
// YARO cursor has it), and the position read again from the CRT controller.
void pc_cursor_give_back(Resident& resident);
void pc_cursor_refresh(Resident& resident);

// Say all keeps the mute on while it reads with speech off.
bool say_all_holds_mute(Resident& resident);

// Macros. A definition waiting for its key, or a dialog capturing one, takes
// every key event; the definition key (the YARO key with '2') starts or ends
// a definition; the recorder is offered every key given to the BIOS or put
// into its buffer; a key-map cell may carry a macro to play.
bool macro_definition_active(Resident& resident);
void macro_definition_event(Resident& resident, HardwareKey& key);
void macro_definition_key(Resident& resident);
void macro_record_key(Resident& resident);
bool macro_recording(Resident& resident);
bool macro_defined_for(Resident& resident, int cell);
void macro_start_for(Resident& resident, int cell);
// The pending command and one key of a playing macro, into an empty buffer.
void macro_pump(Resident& resident);
// Inside menus: one key of a playing macro into an empty buffer, whether or
// not feeding is paused for the menu to open; whether a macro is playing;
// playback stopped (the menu key pressed inside a menu); and the pause for
// the menu to open lifted, once it has opened.
void macro_menu_feed(Resident& resident);
bool macro_playing(Resident& resident);
void macro_playback_stop(Resident& resident);
void macro_feed_resume(Resident& resident);

}  // namespace controller
