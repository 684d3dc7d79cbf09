#pragma once
// The points where the keyboard hooks and the menus hand over to the macros
// (macros.cpp): definition, recording, playback and the pump.

#include <cstdint>

namespace controller {

struct Resident;
struct HardwareKey;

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
// Quiet on and quiet off, the first and last keys of every macro, frame its
// playback: a dialog that reads keys as they come takes neither as input
// (not into a macro, not as a key's identity), or the quiet section would
// never end and every key typed after it would be refused. Runs `word` and
// returns true when it is one of them.
bool macro_frame_key_run(Resident& resident, uint16_t word);

}  // namespace controller
