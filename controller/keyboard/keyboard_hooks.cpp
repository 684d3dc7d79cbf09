/*
 * Passes both keyboard interrupts straight on to the handler each hook block names as previous,
 * examining no key itself.
 */
#include "controller/keyboard/keyboard_hooks.h"

#include "controller/core/resident.h"

namespace controller {

// The unnamed last parameter, the action, stays as the caller set it.
void keyboard_hardware_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block,
                            uint16_t&) {
    pc::FarPtr previous = shared::read_hook_block(resident.machine.memory, block).previous();
    resident.hooks.hook_chain(previous, regs);
}

void keyboard_service_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block) {
    // Read from machine memory at every call, so nothing is cached between interrupts.
    pc::FarPtr previous = shared::read_hook_block(resident.machine.memory, block).previous();
    resident.hooks.hook_chain(previous, regs);
}

}  // namespace controller
