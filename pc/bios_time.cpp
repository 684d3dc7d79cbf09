/*
 * Keeps the tick count and the midnight flag in the BIOS data area: the timer handler advances
 * them, and the time of day handler reports or sets the count and clears the flag. The wait
 * follows the machine's own clock instead of that count, so changing the count does not stretch
 * it. The beep runs that wait between switching the speaker on and off.
 */
#include "pc/bios_time.h"

#include "pc/bios_data.h"
#include "pc/machine.h"

namespace pc {

namespace {

// The divisor a tone of `hz` needs, as programs compute it.
constexpr uint32_t kToneClock = 1193180;

void timer_tick(Machine& machine) {
    uint32_t ticks = tick_count(machine.memory) + 1;
    // The count stays below kTicksPerDay; the flag is set, not added to, so two midnights without
    // a read show as one.
    if (ticks >= bios::kTicksPerDay) {
        ticks = 0;
        bios::write8(machine.memory, bios::kMidnight, 1);
    }
    bios::write32(machine.memory, bios::kTickCount, ticks);
    machine.cpu.interrupt(kUserTickInterrupt);
    // Sent after the user hook returns, so the hook runs with the timer's IRQ still in service.
    machine.ports.out(kPicCommand, kEndOfInterrupt);
}

void time_of_day_service(Machine& machine) {
    Registers& regs = machine.cpu.regs;
    switch (regs.ah()) {
        case time_of_day::kReadCount: {
            uint32_t ticks = tick_count(machine.memory);
            regs.cx = static_cast<uint16_t>(ticks >> 16);
            regs.dx = static_cast<uint16_t>(ticks);
            // The flag is handed over once: the next read gives 0 until the count wraps again.
            regs.set_al(bios::read8(machine.memory, bios::kMidnight));
            bios::write8(machine.memory, bios::kMidnight, 0);
            return;
        }
        case time_of_day::kSetCount:
            bios::write32(machine.memory, bios::kTickCount, (uint32_t{regs.cx} << 16) | regs.dx);
            bios::write8(machine.memory, bios::kMidnight, 0);
            return;
        default:
            return;  // no real-time clock on this machine
    }
}

}  // namespace

uint32_t tick_count(const Memory& memory) {
    return bios::read32(memory, bios::kTickCount);
}

void install_time_bios(Machine& machine) {
    FarPtr timer = machine.bios_code.add(
        "INT 08h timer", [&machine] { timer_tick(machine); }, NativeExit::kIret);
    FarPtr time_of_day = machine.bios_code.add(
        "INT 1Ah time of day", [&machine] { time_of_day_service(machine); }, NativeExit::kIret);
    machine.cpu.set_vector(kTimerInterrupt, timer);
    machine.cpu.set_vector(kTimeOfDayInterrupt, time_of_day);
}

void bios_wait(Machine& machine, Clocks duration) {
    Clocks end = machine.now() + duration;
    while (machine.now() < end) machine.idle_until(end);
}

void bios_beep(Machine& machine, uint32_t hz, Clocks duration) {
    // For 896 Hz this is 1331 (0533h), sent as 33h, then 05h. A tone under 19 Hz would not fit the
    // two bytes.
    uint32_t divisor = kToneClock / hz;
    machine.ports.out(kPitControl, kPitSquareWaveChannel2);
    machine.ports.out(kPitChannel2, static_cast<uint8_t>(divisor));
    machine.ports.out(kPitChannel2, static_cast<uint8_t>(divisor >> 8));
    uint8_t control = machine.ports.in(kSystemControl);
    machine.ports.out(kSystemControl, control | kSpeakerGate | kSpeakerData);
    bios_wait(machine, duration);
    machine.ports.out(kSystemControl, control & ~(kSpeakerGate | kSpeakerData));
}

}  // namespace pc
