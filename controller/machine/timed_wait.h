#pragma once
// Timed waits: a routine inside one (delay_ticks, and so every beep; the
// waits for XON; busy waits) holds a TimedWait for its length, so that the
// resident's work is seen as under way (core/activity.h) while it waits.
//
// A wait that idles through the BIOS keyboard (a message shown for a while
// that a key may cut short, polling INT 16h function 1) looks to the runner
// like a program waiting for a key: it must hold a TimedWait for its length.
// A loop that waits for the user's key and polls the buffer itself (not
// through INT 16h) idles with key_wait_idle, so that it is seen as waiting.

#include <cstdint>

namespace controller {

struct MachinePart;

struct ActivityState {
    uint8_t timed_waits = 0;  // TimedWaits alive, nested
};

// Marks a timed wait for as long as it lives.
class TimedWait {
public:
    explicit TimedWait(MachinePart& resident);
    ~TimedWait();
    TimedWait(const TimedWait&) = delete;
    TimedWait& operator=(const TimedWait&) = delete;

private:
    ActivityState& activity_;
};

// One idle point of a loop that waits for a key without INT 16h.
void key_wait_idle(MachinePart& resident);

}  // namespace controller
