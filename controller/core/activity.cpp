/*
 * A read-only chain of tests on the resident's state; macro playback counts from 0 up, so only a
 * negative value means none plays.
 */
#include "controller/core/activity.h"

#include "controller/core/resident.h"
#include "controller/core/screen_echo.h"
#include "controller/review/routing.h"

namespace controller {

bool work_under_way(const Resident& resident) {
    return resident.activity.timed_waits != 0 || resident.reading.pending_command != 0 ||
           route_in_progress(resident) || echo_word_waiting(resident) ||
           resident.macros.playback >= 0;
}

}  // namespace controller
