#pragma once
// The BIOS's power-on self test: programs the devices, fills the interrupt
// vector table and the BIOS data area, and places the BIOS services.

namespace pc {

class Machine;
void post(Machine& machine);

}  // namespace pc
