// The BIOS clock: IRQ 0 through INT 08h into the tick count, INT 1Ch, the
// midnight wrap, and INT 1Ah.

#include "pc/bios_time.h"

#include <gtest/gtest.h>

#include "tests/pc/bios_machine.h"

namespace pc {
namespace {

using bios_test::ax_of;
using bios_test::BootedMachine;

// Runs the machine at idle points for `ticks` BIOS ticks of virtual time.
void idle_for(Machine& machine, int ticks) {
    // Steps by whole idle quanta, so the time is rounded up by less than one quantum. The cast
    // comes before the multiplication to do the arithmetic in Clocks.
    for (Clocks t = 0; t < Clocks(ticks) * kClocksPerTick; t += Machine::kIdleQuantum)
        machine.idle();
}

TEST(BiosClock, TimerInterruptCountsTicksAndCallsInt1c) {
    BootedMachine pc;
    int user_ticks = 0;
    // The hook takes the place of the INT 1Ch handler and must leave by IRET, because the tick
    // handler reaches it as an interrupt.
    pc.machine.cpu.set_vector(kUserTickInterrupt,
                              pc.code.add(
                                  "user tick", [&] { ++user_ticks; }, NativeExit::kIret));

    idle_for(pc.machine, 91);  // five seconds

    EXPECT_EQ(tick_count(pc.machine.memory), 91u);
    EXPECT_EQ(user_ticks, 91);
    EXPECT_EQ(pc.machine.pic.isr(), 0) << "each tick ended with an EOI";
    EXPECT_EQ(pc.data8(bios::kMidnight), 0);
}

TEST(BiosClock, CountWrapsAtMidnightAndInt1aReportsItOnce) {
    BootedMachine pc;
    // Two ticks short of the wrap: the first tick gives the last count of the day with the flag
    // still clear, the second wraps to 0 and sets the flag, the third gives 1.
    bios::write32(pc.machine.memory, bios::kTickCount, bios::kTicksPerDay - 2);
    idle_for(pc.machine, 1);
    EXPECT_EQ(tick_count(pc.machine.memory), bios::kTicksPerDay - 1);
    EXPECT_EQ(pc.data8(bios::kMidnight), 0);
    idle_for(pc.machine, 2);
    EXPECT_EQ(tick_count(pc.machine.memory), 1u);

    // The count comes back as CX:DX, high word first. These registers are checked before the
    // second read below, which reuses them.
    Registers& r = pc.call(kTimeOfDayInterrupt, ax_of(time_of_day::kReadCount));
    EXPECT_EQ(r.al(), 1) << "midnight has passed";
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 1);
    EXPECT_EQ(pc.call(kTimeOfDayInterrupt, ax_of(time_of_day::kReadCount)).al(), 0)
        << "reading clears the flag";
}

TEST(BiosClock, Int1aSetsTheCount) {
    BootedMachine pc;
    // CX:DX = 0012:3456 makes the count 0x00123456, and one tick later DX reads 0x3457.
    pc.call(kTimeOfDayInterrupt, ax_of(time_of_day::kSetCount), 0, 0x0012, 0x3456);
    EXPECT_EQ(tick_count(pc.machine.memory), 0x00123456u);
    idle_for(pc.machine, 1);
    Registers& r = pc.call(kTimeOfDayInterrupt, ax_of(time_of_day::kReadCount));
    EXPECT_EQ(r.cx, 0x0012);
    EXPECT_EQ(r.dx, 0x3457);
}

// The interrupt controller holds a single pending request for IRQ 0, so five periods with
// interrupts off leave one tick to deliver. It is delivered as the flag is set, with no idle point
// in between.
TEST(BiosClock, NoTicksWhileInterruptsAreOff) {
    BootedMachine pc;
    pc.machine.cpu.set_interrupt_flag(false);
    idle_for(pc.machine, 5);
    EXPECT_EQ(tick_count(pc.machine.memory), 0u);
    pc.machine.cpu.set_interrupt_flag(true);
    EXPECT_EQ(tick_count(pc.machine.memory), 1u) << "the ticks that waited are one request";
}

TEST(BiosClock, BeepSoundsForItsDurationAtItsFrequency) {
    BootedMachine pc;
    Clocks start = pc.machine.now();
    // The beep returns after its full duration, so the tone is already closed and two ticks have
    // been counted when the checks run.
    bios_beep(pc.machine, 1000, 2 * kClocksPerTick);
    ASSERT_EQ(pc.machine.speaker.tones().size(), 1u);
    const Tone& tone = pc.machine.speaker.tones()[0];
    EXPECT_EQ(tone.hz, 1000u);
    EXPECT_EQ(tone.start, start);
    EXPECT_GE(tone.end - tone.start, 2 * kClocksPerTick);
    EXPECT_FALSE(pc.machine.speaker.sounding());
    EXPECT_EQ(tick_count(pc.machine.memory), 2u) << "the clock ran during the wait";
}

}  // namespace
}  // namespace pc
