#pragma once
// What the resident has under way while the foreground program waits for a
// key: the work it does in that program's waiting time. One read-only query
// answers it; the scenario runner asks it (through DOS's list of resident
// programs) and takes a key's work as done only once the answer is no, the
// foreground program waits for a key and the machine has been quiet a tick.
//
// Under way means any of:
// - a routine inside a timed wait (machine/timed_wait.h);
// - a pending command (the reading after a movement; say all goes on from
//   line to line through one);
// - a route moving the application's cursor;
// - a macro playing (keys still to feed, one into each empty buffer);
// - a complete screen-echo word captured and not yet sent (a partial word,
//   which only the quiet-time flush speaks, is not under way).

#include "controller/machine/timed_wait.h"

namespace controller {

struct Resident;

bool work_under_way(const Resident& resident);

}  // namespace controller
