#pragma once
// The resident's keyboard part: the key map, the two hooks' interception
// state and the macros, over the review part. What it asks of the floors
// above goes through its hand-over points.

#include "controller/keyboard/key_map.h"
#include "controller/keyboard/keyboard_hand_over.h"
#include "controller/keyboard/keyboard_hooks.h"
#include "controller/keyboard/macros.h"
#include "controller/keyboard/mode_commands.h"
#include "controller/review/review_part.h"

namespace controller {

struct KeyboardPart : ReviewPart {
    using ReviewPart::ReviewPart;

    KeyMap key_map = kDefaultKeyMap;
    KeyboardState keyboard;
    MacroState macros;

    // The hand-over points to the floors above (keyboard/keyboard_hand_over.h).
    EchoHandOver screen_echo;
    CommandsAbove commands_above = nullptr;
};

}  // namespace controller
