#pragma once
// Say all: line after line from the active cursor down, each the pending
// command of the last, until a key or the end of the window stops it.

namespace controller {

struct ReviewPart;

// Say all is reading: a key read meanwhile does not end the mute.
bool say_all_holds_mute(ReviewPart& resident);

// Command handlers, by command number.
void say_all(ReviewPart& resident);  // 0x55

}  // namespace controller
