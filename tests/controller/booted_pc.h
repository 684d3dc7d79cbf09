#pragma once
// What every controller test's PC starts with: the BIOS after its power-on
// self-test, a stack for the interrupts a test makes, and a watch on the
// idle points that ends a wait that would never end.

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "pc/machine.h"
#include "pc/post.h"

namespace controller::testing {

// Where the resident's program lives, as DOS would have loaded it.
inline constexpr uint16_t kProgramSegment = 0x5000;
inline constexpr uint16_t kPsp = 0x4FF0;
inline constexpr uint16_t kStackSegment = 0x7000;
inline constexpr uint16_t kStackTop = 0xFFF0;

// Counts idle points, runs a test's check at each, and throws after a minute
// of virtual time.
class IdleWatch : public pc::IdleHandler {
public:
    void on_idle(pc::Machine& machine) override {
        if (++idles > kLimit) throw std::runtime_error("waited far too long");
        if (each) each(machine);
    }
    static constexpr long kLimit = 256L * 18 * 60;
    long idles = 0;
    std::function<void(pc::Machine&)> each;
};

// The self-test, the stack and the watch; interrupts stay as the self-test
// leaves them unless `interrupts_on`.
inline void boot(pc::Machine& machine, IdleWatch& watch, bool interrupts_on = false) {
    pc::post(machine);
    machine.cpu.regs.ss = kStackSegment;
    machine.cpu.regs.sp = kStackTop;
    machine.set_idle_handler(&watch);
    if (interrupts_on) machine.cpu.set_interrupt_flag(true);
}

}  // namespace controller::testing
