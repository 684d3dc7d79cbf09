// The timer: channel 0 as the clock tick.

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace pc {
namespace {

TEST(Pit, ChannelZeroRaisesIrqZeroEighteenTimesASecond) {
    Machine machine;
    machine.clock.advance(kPitHz);  // one second
    // IRR holds one request; count pulses by acknowledging after each tick.
    int ticks = 0;
    Machine counting;
    for (Clocks t = 0; t < kPitHz; t += Machine::kIdleQuantum) {
        counting.clock.advance(Machine::kIdleQuantum);
        if (counting.pic.irr() & 1) {
            ++ticks;
            counting.pic.out(kPicCommand, 0x0A);
            counting.ports.out(kPicData, 0xFE);
            counting.pic.acknowledge();
            counting.ports.out(kPicCommand, kEndOfInterrupt);
        }
    }
    EXPECT_EQ(ticks, 18);
    EXPECT_TRUE(machine.pic.irr() & 1);
}

}  // namespace
}  // namespace pc
