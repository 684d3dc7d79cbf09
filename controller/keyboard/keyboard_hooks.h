#pragma once
// The keyboard hooks: INT 09h (every scan code) and INT 16h (the
// application asking for a key).

#include <cstdint>

#include "pc/memory.h"
#include "shared/interrupt_registers.h"

namespace controller {

struct Resident;

void keyboard_hardware_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block,
                            uint16_t& action);
void keyboard_service_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block);

}  // namespace controller
