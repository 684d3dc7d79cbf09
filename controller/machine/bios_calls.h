#pragma once
// BIOS calls from the controller's own code.

#include <cstdint>

namespace controller {

struct MachinePart;

// A BIOS call from the controller's own code: the registers it takes and
// gives back. The caller's registers are as they were afterwards.
struct BiosRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
BiosRegisters bios_call(MachinePart& resident, uint8_t interrupt, BiosRegisters in);
// The BIOS equipment word, INT 11h.
uint16_t bios_equipment(MachinePart& resident);

}  // namespace controller
