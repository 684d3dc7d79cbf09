// The PC speaker: a tone is PIT channel 2 gated by the system control port.

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

// What a program does to beep: speaker on, channel 2 square wave with
// divisor 1193180 / f, and later speaker off.
void tone(Machine& machine, uint32_t hz) {
    if (hz == 0) {
        machine.ports.out(kSystemControl, machine.ports.in(kSystemControl) & ~0x03);
        return;
    }
    machine.ports.out(kSystemControl, machine.ports.in(kSystemControl) | 0x03);
    uint32_t divisor = 1193180 / hz;
    machine.ports.out(kPitControl, kPitSquareWaveChannel2);
    machine.ports.out(kPitChannel2, static_cast<uint8_t>(divisor));
    machine.ports.out(kPitChannel2, static_cast<uint8_t>(divisor >> 8));
}

TEST(Speaker, RecordsEachToneWithFrequencyAndTimes) {
    Machine machine;
    tone(machine, 254);
    machine.clock.advance(2 * kClocksPerTick);
    tone(machine, 0);
    machine.clock.advance(kClocksPerTick);
    tone(machine, 87);
    machine.clock.advance(kClocksPerTick);
    tone(machine, 1000);  // a new frequency without switching off
    machine.clock.advance(kClocksPerTick / 2);
    tone(machine, 0);

    const std::vector<Tone>& tones = machine.speaker.tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].hz, 254u);
    EXPECT_EQ(tones[0].start, 0u);
    EXPECT_EQ(tones[0].end, 2 * kClocksPerTick);
    EXPECT_EQ(tones[1].hz, 87u);
    EXPECT_EQ(tones[1].end - tones[1].start, kClocksPerTick);
    EXPECT_EQ(tones[2].hz, 1000u);
    EXPECT_FALSE(machine.speaker.sounding());
}

TEST(Speaker, GateWithoutDataBitIsSilent) {
    Machine machine;
    machine.ports.out(kSystemControl, kSpeakerGate);
    machine.clock.advance(kClocksPerTick);
    machine.ports.out(kSystemControl, 0);
    EXPECT_TRUE(machine.speaker.tones().empty());
}

}  // namespace
}  // namespace pc
