#pragma once
// Backspace and Delete: Backspace says the character it removes, Delete the
// one that moves under the cursor; both keys go on to the application.

namespace controller {

struct ReviewPart;

// Command handlers, by command number.
void backspace_key(ReviewPart& resident);  // 0x18
void delete_key(ReviewPart& resident);     // 0x31

}  // namespace controller
