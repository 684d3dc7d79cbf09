#include "controller/machine/far_move.h"

#include "controller/machine/machine_part.h"

namespace controller {

void far_move(MachinePart& resident, pc::FarPtr source, pc::FarPtr destination, uint16_t count) {
    pc::Memory& memory = resident.machine.memory;
    uint32_t from = source.normalized().linear();
    uint32_t to = destination.normalized().linear();
    if (count == 0 || from == to) return;
    if (to > from) {
        for (uint32_t i = count; i-- > 0;) memory.write8(to + i, memory.read8(from + i));
        return;
    }
    for (uint32_t i = 0; i < count; ++i) memory.write8(to + i, memory.read8(from + i));
}

}  // namespace controller
