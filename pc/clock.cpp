#include "pc/clock.h"

namespace pc {

void Clock::advance(Clocks by) {
    now_ += by;
    for (TimeListener* listener : listeners_) listener->advance_to(now_);
}

}  // namespace pc
