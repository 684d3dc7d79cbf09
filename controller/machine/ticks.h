#pragma once
// The BIOS tick count and waiting: reading the count, busy waits by ticks
// and by iterations, each inside a TimedWait.

#include <cstdint>

namespace controller {

struct MachinePart;

// Time. ticks_read returns 1 when the BIOS midnight flag is set.
int ticks_read(MachinePart& resident, uint32_t& count);
// Busy-waits until `ticks` have passed, with interrupts enabled so that the
// count moves; returns the ticks waited.
uint32_t delay_ticks(MachinePart& resident, uint32_t ticks);
// The tick count's low word, which every press and key time is kept in.
uint16_t tick_word(MachinePart& resident);
// A short wait of about 3.5 microseconds an iteration, as an empty loop on
// the PC takes: what a click lasts.
void busy_wait(MachinePart& resident, int iterations);

}  // namespace controller
