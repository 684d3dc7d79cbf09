#pragma once
// The resident's text part: the speech buffer, the dictionary and the
// marks of the text being spoken, over the speech part.

#include "controller/speech/speech_part.h"
#include "controller/text/text_state.h"

namespace controller {

struct TextPart : SpeechPart {
    using SpeechPart::SpeechPart;

    TextState text;
};

}  // namespace controller
