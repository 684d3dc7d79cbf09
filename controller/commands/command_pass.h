#pragma once
// What the keyboard hooks and the command handlers they run tell each
// other: the service hook's continue flag, which a handler clears to make
// the hook start its pass again, and the last make code the hardware hook
// saw, which say all watches for a key press.

#include <cstdint>

namespace controller {

struct CommandPass {
    // Set before a handler runs. Cleared by a handler that wants the service
    // hook to start its pass again (a route to run at once) instead of
    // reading the next key.
    uint8_t continue_flag = 0;
    uint8_t last_make_code = 0;  // the last make code up to 0x58
};

}  // namespace controller
