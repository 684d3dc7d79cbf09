#pragma once
// The speaker: a tone on timer channel 2, and the beeps the reading
// commands give.

#include <cstdint>

namespace controller {

struct MachinePart;

// Speaker: a square wave of `frequency` Hz on timer channel 2, 0 for silence.
void tone(MachinePart& resident, uint16_t frequency);
// `frequency` for `ticks`, then silence; and the beeps the reading commands
// give.
void speaker_beep(MachinePart& resident, uint16_t frequency, uint32_t ticks);
void edge_beep(MachinePart& resident);   // 254 Hz, 2 ticks: the end of a line
void limit_beep(MachinePart& resident);  // 5 ticks quiet, then 87 Hz, 1 tick
void end_beep(MachinePart& resident);    // 254 Hz, 1 tick
void low_tick(MachinePart& resident);    // 87 Hz, 1 tick, without the pause

}  // namespace controller
