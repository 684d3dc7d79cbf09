#pragma once
// A machine after POST, with a roomy stack, and calls into its BIOS the way
// a program makes them.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "pc/bios_data.h"
#include "pc/machine.h"
#include "pc/post.h"

namespace pc::bios_test {

constexpr uint16_t kTestStackSegment = 0x7000;
constexpr uint16_t kTestStackTop = 0xFFF0;
// Code space for the tests' own routines (hooks, probes).
constexpr FarPtr kTestCode{0x6000, 0x0000};

constexpr uint16_t ax_of(uint8_t ah, uint8_t al = 0) {
    return static_cast<uint16_t>((ah << 8) | al);
}

// Counts idle points and runs a test's step at each. A machine that idles
// this long waits for something that will not come: the test fails
// instead of hanging.
class IdleGuard : public IdleHandler {
  public:
    static constexpr int kLimit = 200000;
    void on_idle(Machine& machine) override {
        if (++count > kLimit) throw std::runtime_error("the machine waits at idle points forever");
        step(machine);
    }
    virtual void step(Machine&) {}
    int count = 0;
};

class BootedMachine {
  public:
    explicit BootedMachine(MachineOptions options = {}) : machine(options) {
        post(machine);
        machine.cpu.regs.ss = kTestStackSegment;
        machine.cpu.regs.sp = kTestStackTop;
        machine.set_idle_handler(&guard);
    }

    // INT `number` with the given registers; returns the registers after.
    Registers& call(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                    uint16_t dx = 0) {
        Registers& regs = machine.cpu.regs;
        regs.ax = ax;
        regs.bx = bx;
        regs.cx = cx;
        regs.dx = dx;
        machine.cpu.interrupt(number);
        return regs;
    }

    uint8_t data8(uint16_t offset) const { return bios::read8(machine.memory, offset); }
    uint16_t data16(uint16_t offset) const { return bios::read16(machine.memory, offset); }

    Machine machine;
    CodeArea code{machine.natives, kTestCode, 0x1000};
    IdleGuard guard;
};

}  // namespace pc::bios_test
