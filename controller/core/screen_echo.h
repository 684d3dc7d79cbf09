#pragma once
// The video hook (INT 10h): captures what programs write through the BIOS
// for screen echo, and answers function 90h with the service vector.

#include <cstdint>

#include "pc/memory.h"
#include "shared/interrupt_registers.h"

namespace controller {

struct Resident;

void video_hook(Resident& resident, shared::InterruptRegisters& regs, pc::FarPtr block);

}  // namespace controller
