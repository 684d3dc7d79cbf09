#pragma once
// The resident's speech part: the serial link to the synthesizer, the voices
// and what was last sent, and the speaking modes, over the machine part.

#include "controller/machine/machine_part.h"
#include "controller/speech/serial_link.h"
#include "controller/speech/synth_protocol.h"

namespace controller {

struct SpeechPart : MachinePart {
    using MachinePart::MachinePart;

    SerialLink serial;
    SynthState synth;
    SpeakingModes modes;
};

}  // namespace controller
