#pragma once
// The two things every named command does first: in help mode it only says
// its name; outside it, a command with a label says its name before it acts.
// And the "on"/"off" feedback the toggles share.

#include <cstdint>

namespace controller {

struct CommandsPart;

// "on" when the low byte of `state` is nonzero, else "off"; keyboard
// channel, never interruptible.
void say_on_off(CommandsPart& resident, uint16_t state);

// The command's help-mode name on a channel; nothing for a command without one.
void speak_command_name(CommandsPart& resident, uint8_t number, int channel, bool interruptable);

// In help mode: says the command's name (keyboard channel, keyboard
// interruptable) and returns true; the handler then does nothing else.
bool help_mode_opening(CommandsPart& resident, uint8_t number);
// The label: the name said before the command acts, unless in quiet mode.
void command_label(CommandsPart& resident, uint8_t number);
// Both, as every named handler starts: true when the handler is to stop.
bool command_opening(CommandsPart& resident, uint8_t number);

}  // namespace controller
