/*
 * Passes time on to the listeners in the order they were added; an earlier time leaves now_
 * unchanged but still notifies them.
 */
#include "pc/clock.h"

#include <algorithm>

namespace pc {

void Clock::advance_to(Clocks time) {
    if (time > now_) now_ = time;
    for (TimeListener* listener : listeners_) listener->advance_to(now_);
}

Clocks Clock::next_event() const {
    Clocks next = kNever;
    for (const TimeListener* listener : listeners_) next = std::min(next, listener->next_event());
    return next;
}

}  // namespace pc
