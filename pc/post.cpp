#include "pc/post.h"

#include "pc/machine.h"

namespace pc {

void post(Machine& machine) {
    // Stack for the boot code: the top of the first 64 KiB above the vectors.
    machine.cpu.regs.ss = 0x0030;
    machine.cpu.regs.sp = 0x0100;
}

}  // namespace pc
