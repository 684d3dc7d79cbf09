#include "controller/core/service.h"

#include "controller/core/resident.h"

namespace controller {

void service_handler(Resident& resident, shared::InterruptRegisters& regs) {
    // The name goes into a buffer of 77 characters and a NUL. A longer name
    // is refused as a whole rather than cut, so no call ever touches a
    // different file than the one its caller named.
    char name[shared::kServiceNameLength + 1];
    uint32_t from = pc::linear(regs.es, regs.si);
    int length = 0;
    bool too_long = false;
    for (;;) {
        uint8_t c = resident.machine.memory.read8(from + static_cast<uint32_t>(length));
        if (c == 0) break;
        if (length == shared::kServiceNameLength) {
            too_long = true;
            break;
        }
        name[length++] = static_cast<char>(c);
    }
    name[length] = 0;

    uint8_t function = regs.al();
    uint8_t result = shared::kServiceNoSuchFunction;
    if (!too_long && function >= shared::kServiceLoadConfiguration &&
        function <= shared::kServiceSaveDictionary) {
        ServiceFunction run = resident.service.functions[function - 1];
        if (run != nullptr) result = run(resident, name);
    }
    regs.set_ah(0);
    regs.set_al(result);
}

}  // namespace controller
