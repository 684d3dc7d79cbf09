#pragma once
// The resident's commands part: the modes the mode commands switch and the
// menu session, over the text part.

#include "controller/commands/menu_session.h"
#include "controller/commands/mode_state.h"
#include "controller/text/text_part.h"

namespace controller {

struct CommandsPart : TextPart {
    using TextPart::TextPart;

    ModeState mode_state;
    MenuSession menu_session;
};

}  // namespace controller
