#include "controller/core/idle_worker.h"

#include "controller/core/resident.h"

namespace controller {

void idle_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block) {
    pc::FarPtr previous = shared::read_hook_block(resident.machine.memory, block).previous();
    if (!resident.idle.self_issued) resident.hooks.hook_chain(previous, regs);
    // The menus arrive here; until then a request is simply dropped.
    resident.idle.menu_request = 0;
    resident.hooks.hook_chain(previous, regs);
}

}  // namespace controller
