#pragma once
// Whether the host programs on a terminal are waiting for what is typed,
// as the host's process table tells it (Linux's /proc): the bridge counts
// as waiting for a key only then, not while its program still works or
// sleeps before it answers.

#include <sys/types.h>

namespace apps::bridge {

// `leader` started the terminal's session; `master` is the terminal's
// master side. False when a process of the terminal's foreground group is
// running or sleeps for a time (sleep, a delay); a process that reads,
// polls or waits for its children, or one the system cannot tell about,
// counts as waiting.
bool terminal_waits_for_input(pid_t leader, int master);

}  // namespace apps::bridge
