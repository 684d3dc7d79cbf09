/*
 * Builds the equipment word from the machine's options, and answers INT 11h and INT 12h by copying
 * words of the BIOS data area into AX at each call, so a changed word shows in the next answer.
 */
#include "pc/bios_equipment.h"

#include "pc/bios_data.h"
#include "pc/machine.h"

namespace pc {

uint16_t equipment_word(const MachineOptions& options) {
    // An EGA reports itself as the colour 80-column display it drives.
    uint16_t video =
        options.video == VideoAdapter::kMono ? equipment::kVideoMono : equipment::kVideoColour80;
    // Two ports give 2 << 9 = 0x0400. The mask keeps larger counts out of the higher bits, so 8
    // would read as 0.
    uint16_t serial = static_cast<uint16_t>(options.serial_ports << equipment::kSerialShift) &
                      equipment::kSerialMask;
    return static_cast<uint16_t>(video | serial);
}

void install_equipment_bios(Machine& machine) {
    FarPtr equipment = machine.bios_code.add(
        "INT 11h equipment",
        [&machine] { machine.cpu.regs.ax = bios::read16(machine.memory, bios::kEquipment); },
        NativeExit::kIret);
    FarPtr memory_size = machine.bios_code.add(
        "INT 12h memory size",
        [&machine] { machine.cpu.regs.ax = bios::read16(machine.memory, bios::kMemorySize); },
        NativeExit::kIret);
    machine.cpu.set_vector(kEquipmentInterrupt, equipment);
    machine.cpu.set_vector(kMemorySizeInterrupt, memory_size);
}

}  // namespace pc
