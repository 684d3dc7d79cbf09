#pragma once
// The resident's commands part: the modes the mode commands switch, over
// the text part.

#include "controller/commands/mode_state.h"
#include "controller/text/text_part.h"

namespace controller {

struct CommandsPart : TextPart {
    using TextPart::TextPart;

    ModeState mode_state;
};

}  // namespace controller
