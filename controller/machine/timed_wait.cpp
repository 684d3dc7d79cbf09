/*
 * Keeps the count of timed waits under way; construction and destruction pair up, so nested waits
 * add correctly.
 */
#include "controller/machine/timed_wait.h"

#include "controller/machine/machine_part.h"

namespace controller {

TimedWait::TimedWait(MachinePart& resident) : activity_(resident.activity) {
    ++activity_.timed_waits;
}

TimedWait::~TimedWait() {
    --activity_.timed_waits;
}

void key_wait_idle(MachinePart& resident) {
    resident.machine.idle(pc::IdleReason::kKeyWait);
}

}  // namespace controller
