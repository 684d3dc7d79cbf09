#include "controller/machine/bios_calls.h"

#include "controller/machine/machine_part.h"
#include "pc/bios_equipment.h"

namespace controller {

BiosRegisters bios_call(MachinePart& resident, uint8_t interrupt, BiosRegisters in) {
    pc::Cpu& cpu = resident.machine.cpu;
    pc::Registers saved = cpu.regs;
    cpu.regs.ax = in.ax;
    cpu.regs.bx = in.bx;
    cpu.regs.cx = in.cx;
    cpu.regs.dx = in.dx;
    cpu.interrupt(interrupt);
    BiosRegisters out{cpu.regs.ax, cpu.regs.bx, cpu.regs.cx, cpu.regs.dx};
    cpu.regs = saved;
    return out;
}

uint16_t bios_equipment(MachinePart& resident) {
    return bios_call(resident, pc::kEquipmentInterrupt, {}).ax;
}

}  // namespace controller
