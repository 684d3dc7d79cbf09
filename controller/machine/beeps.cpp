#include "controller/machine/beeps.h"

#include <algorithm>

#include "controller/machine/machine_part.h"
#include "controller/machine/ticks.h"
#include "pc/pit.h"
#include "pc/speaker.h"

namespace controller {

namespace {

constexpr uint32_t kTimerInputHz = 1193180;
constexpr uint8_t kSpeakerOn = pc::kSpeakerGate | pc::kSpeakerData;
constexpr uint16_t kEdgeHz = 254;
constexpr uint16_t kLowHz = 87;
constexpr uint32_t kEdgeTicks = 2;
constexpr uint32_t kLimitPauseTicks = 5;

}  // namespace

void tone(MachinePart& resident, uint16_t frequency) {
    pc::Ports& ports = resident.machine.ports;
    uint8_t control = ports.in(pc::kSystemControl);
    if (frequency == 0) {
        ports.out(pc::kSystemControl, static_cast<uint8_t>(control & ~kSpeakerOn));
        return;
    }
    // Below 19 Hz the divisor would not fit the counter; the lowest tone it
    // can give is close enough.
    uint32_t divisor = std::min<uint32_t>(kTimerInputHz / frequency, 0xFFFF);
    ports.out(pc::kSystemControl, static_cast<uint8_t>(control | kSpeakerOn));
    ports.out(pc::kPitControl, pc::kPitSquareWaveChannel2);
    ports.out(pc::kPitChannel2, static_cast<uint8_t>(divisor));
    ports.out(pc::kPitChannel2, static_cast<uint8_t>(divisor >> 8));
}

void speaker_beep(MachinePart& resident, uint16_t frequency, uint32_t ticks) {
    tone(resident, frequency);
    delay_ticks(resident, ticks);
    tone(resident, 0);
}

void edge_beep(MachinePart& resident) {
    speaker_beep(resident, kEdgeHz, kEdgeTicks);
}

void limit_beep(MachinePart& resident) {
    delay_ticks(resident, kLimitPauseTicks);
    speaker_beep(resident, kLowHz, 1);
}

void end_beep(MachinePart& resident) {
    speaker_beep(resident, kEdgeHz, 1);
}

void low_tick(MachinePart& resident) {
    speaker_beep(resident, kLowHz, 1);
}

}  // namespace controller
