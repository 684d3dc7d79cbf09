#pragma once
// What the resident has under way while the foreground program waits for a
// key: the work it does in that program's waiting time. One read-only query
// answers it; the scenario runner asks it (through DOS's list of resident
// programs) and takes a key's work as done only once the answer is no, the
// foreground program waits for a key and the machine has been quiet a tick.
//
// Under way means any of:
// - a routine inside a timed wait: delay_ticks (and so every beep), the
//   waits for XON, busy waits, and any other wait that holds a TimedWait;
// - a pending command (the reading after a movement; say all goes on from
//   line to line through one);
// - a route moving the application's cursor;
// - a macro playing (keys still to feed, one into each empty buffer);
// - a complete screen-echo word captured and not yet sent (a partial word,
//   which only the quiet-time flush speaks, is not under way).
//
// A wait that idles through the BIOS keyboard (a message shown for a while
// that a key may cut short, polling INT 16h function 1) looks to the runner
// like a program waiting for a key: it must hold a TimedWait for its length.
// A loop that waits for the user's key and polls the buffer itself (not
// through INT 16h) idles with key_wait_idle, so that it is seen as waiting.

#include <cstdint>

namespace controller {

struct Resident;

struct ActivityState {
    uint8_t timed_waits = 0;  // TimedWaits alive, nested
};

// Marks a timed wait for as long as it lives.
class TimedWait {
public:
    explicit TimedWait(Resident& resident);
    ~TimedWait();
    TimedWait(const TimedWait&) = delete;
    TimedWait& operator=(const TimedWait&) = delete;

private:
    ActivityState& activity_;
};

bool work_under_way(const Resident& resident);

// One idle point of a loop that waits for a key without INT 16h.
void key_wait_idle(Resident& resident);

}  // namespace controller
