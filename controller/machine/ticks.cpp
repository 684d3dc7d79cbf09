/*
 * Reads the BIOS tick count and builds the waits. delay_ticks measures by the count itself, idling
 * the machine between readings, while busy_wait runs to a deadline on the machine's own clock and
 * does not depend on the timer interrupt.
 */
#include "controller/machine/ticks.h"

#include "controller/machine/machine_part.h"
#include "pc/bios_data.h"

namespace controller {

namespace {

namespace bios = pc::bios;

// An empty loop iteration of about 3.5 microseconds; a tick is 54925.
constexpr int kIterationsPerQuantum = 61;

uint32_t bda(uint16_t offset) {
    return bios::address(offset);
}

}  // namespace

int ticks_read(MachinePart& resident, uint32_t& count) {
    pc::Memory& memory = resident.machine.memory;
    // With interrupts off, the timer cannot change the count or the flag between the two reads.
    // The earlier state is put back afterwards, so a caller that had them off keeps them off.
    const bool was_on = resident.hooks.interrupts_enable(false);
    count = memory.read32(bda(bios::kTickCount));
    bool midnight = memory.read8(bda(bios::kMidnight)) != 0;
    resident.hooks.interrupts_enable(was_on);
    return midnight ? 1 : 0;
}

uint32_t delay_ticks(MachinePart& resident, uint32_t ticks) {
    TimedWait timed(resident);
    uint32_t start = 0;
    ticks_read(resident, start);
    const bool was_on = resident.hooks.interrupts_enable(true);
    // Started 10 ticks before midnight and read at 5, the wait comes to 15. A request for 0 ticks
    // ends at the first reading.
    uint32_t waited = 0;
    for (;;) {
        uint32_t now = 0;
        ticks_read(resident, now);
        // The BIOS starts the count again from 0 at midnight.
        waited = now >= start ? now - start : now + bios::kTicksPerDay - start;
        if (waited >= ticks) break;
        resident.machine.idle();
    }
    resident.hooks.interrupts_enable(was_on);
    return waited;
}

uint16_t tick_word(MachinePart& resident) {
    uint32_t count = 0;
    ticks_read(resident, count);
    return static_cast<uint16_t>(count);
}

void busy_wait(MachinePart& resident, int iterations) {
    TimedWait timed(resident);
    // The loop's time is fixed, whatever else happens meanwhile.
    int quanta = (iterations + kIterationsPerQuantum - 1) / kIterationsPerQuantum;
    pc::Machine& machine = resident.machine;
    // Quanta are rounded up: 61 iterations take one, 62 take two.
    pc::Clocks end = machine.now() + pc::Clocks(quanta) * pc::Machine::kIdleQuantum;
    while (machine.now() < end) machine.idle_until(end);
}

}  // namespace controller
