#pragma once
// What the synthesizer on the serial line got, as the controller's tests
// take it: first the machine settles (the UART shifts out every byte and the
// synthesizer speaks what it has), then what came is taken and cleared.

#include <string>
#include <vector>

#include "pc/machine.h"
#include "synth/synthesizer.h"

namespace controller::testing {

// Long enough for the last byte sent to be spoken.
inline constexpr int kSettleTicks = 4;

inline void settle(pc::Machine& machine, const synth::Synthesizer& synth) {
    const pc::Clocks until = machine.now() + kSettleTicks * pc::kClocksPerTick;
    while (machine.now() < until || synth.buffered() != 0) machine.idle();
}

// The texts spoken since the last call.
inline std::vector<std::string> take_spoken(pc::Machine& machine, synth::Synthesizer& synth) {
    settle(machine, synth);
    std::vector<std::string> out;
    for (const synth::Utterance& u : synth.utterances().pending()) out.push_back(u.text);
    synth.utterances().clear();
    return out;
}

// The bytes received since the last call.
inline std::string take_received(pc::Machine& machine, synth::Synthesizer& synth) {
    settle(machine, synth);
    const auto& bytes = synth.received().pending();
    std::string out(bytes.begin(), bytes.end());
    synth.received().clear();
    return out;
}

}  // namespace controller::testing
