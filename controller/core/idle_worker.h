#pragma once
// The DOS idle interrupt (INT 28h): where the spoken menus run, under the
// speech controller's own DOS process.

#include <cstdint>

#include "pc/memory.h"
#include "shared/interrupt_registers.h"

namespace controller {

struct Resident;

struct IdleState {
    uint8_t menu_request = 0;
    uint8_t self_issued = 0;
    uint8_t menu_open = 0;
};

void idle_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block);

}  // namespace controller
