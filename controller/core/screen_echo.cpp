#include "controller/core/screen_echo.h"

#include "controller/core/resident.h"
#include "shared/service_protocol.h"

namespace controller {

void video_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block) {
    if (regs.ah() == shared::kVideoQueryService) {
        regs.set_ah(resident.service.service_vector);
        return;
    }
    pc::FarPtr previous = shared::read_hook_block(resident.machine.memory, block).previous();
    resident.hooks.hook_chain(previous, regs);
}

}  // namespace controller
