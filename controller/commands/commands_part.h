#pragma once
// The resident's commands part: the modes the mode commands switch, the
// menu session and what the hooks and the handlers they run tell each
// other, over the text part.

#include "controller/commands/command_pass.h"
#include "controller/commands/menu_session.h"
#include "controller/commands/mode_state.h"
#include "controller/text/text_part.h"

namespace controller {

struct CommandsPart : TextPart {
    using TextPart::TextPart;

    ModeState mode_state;
    MenuSession menu_session;
    CommandPass command_pass;
};

}  // namespace controller
