#pragma once
// The BIOS clock: INT 08h counts the timer's ticks in 0040:006C and calls
// the user tick hook INT 1Ch; INT 1Ah reads and sets the count. Also the
// waits the BIOS does itself (beeps), which are idle points like any busy
// wait on this machine.

#include <cstdint>

#include "pc/clock.h"

namespace pc {

class Machine;
class Memory;

constexpr uint8_t kTimerInterrupt = 0x08;
constexpr uint8_t kUserTickInterrupt = 0x1C;
constexpr uint8_t kTimeOfDayInterrupt = 0x1A;

namespace time_of_day {
constexpr uint8_t kReadCount = 0x00;
constexpr uint8_t kSetCount = 0x01;
}  // namespace time_of_day

// Places INT 08h and INT 1Ah and sets their vectors.
void install_time_bios(Machine& machine);

uint32_t tick_count(const Memory& memory);

// Spins for `duration` of virtual time, one idle point after another.
void bios_wait(Machine& machine, Clocks duration);
// A tone of `hz` on the speaker through timer channel 2 for `duration`.
void bios_beep(Machine& machine, uint32_t hz, Clocks duration);

}  // namespace pc
