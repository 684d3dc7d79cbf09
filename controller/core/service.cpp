/*
 * Runs both ends of the service interrupt. The handler copies the caller's file name out of the
 * machine's memory, picks a function from the resident's table by AL and hands back its result
 * code. The resident's own calls raise the same interrupt rather than use the table directly, and
 * the startup load goes that way too, so the vector and the table must be set up before it runs.
 */
#include "controller/core/service.h"

#include <string>

#include "controller/core/resident.h"
#include "controller/review/frames.h"
#include "controller/settings/config_file.h"
#include "controller/settings/file_messages.h"
#include "dos/runtime.h"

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
        // The NUL is tested first, so a name of exactly 77 characters still fits, with its NUL in
        // name[77]; a 78th character refuses it.
        if (length == shared::kServiceNameLength) {
            too_long = true;
            break;
        }
        name[length++] = static_cast<char>(c);
    }
    name[length] = 0;

    uint8_t function = regs.al();
    // Stays the answer for a name too long, a number out of range and an empty table entry alike.
    uint8_t result = shared::kServiceNoSuchFunction;
    if (!too_long && function >= shared::kServiceLoadConfiguration &&
        function <= shared::kServiceSaveDictionary) {
        // Functions count from 1, entries from 0: function 4 runs entry 3.
        ServiceFunction run = resident.service.functions[function - 1];
        if (run != nullptr) result = run(resident, name);
    }
    regs.set_ah(0);
    regs.set_al(result);
}

uint8_t service_call(Resident& resident, uint8_t function, std::string_view name) {
    pc::Machine& machine = resident.machine;
    const pc::FarPtr buffer{resident.data_segment, resident.service.name_buffer};
    machine.memory.write_string(buffer.linear(),
                                std::string(name.substr(0, shared::kServiceNameLength)));
    pc::Cpu& cpu = machine.cpu;
    const pc::Registers saved = cpu.regs;
    cpu.regs.ax = function;
    cpu.regs.es = buffer.segment;
    cpu.regs.si = buffer.offset;
    cpu.interrupt(resident.service.service_vector);
    // Read before the saved registers go back, which overwrites AL.
    const uint8_t result = cpu.regs.al();
    cpu.regs = saved;
    return result;
}

void config_startup_load(Resident& resident) {
    resident.config.startup_flag = kFlagOn;
    frames_reset(resident);
    dos::Runtime runtime(*resident.process);
    // Opened only to learn whether it can be read; the handle is closed before the service gets
    // the name.
    const dos::Result opened = runtime.open(kStartupConfigName, dos::Access::kRead);
    if (opened.ok()) {
        runtime.close(static_cast<uint16_t>(opened.value));
        if (service_call(resident, shared::kServiceLoadConfiguration, kStartupConfigName) ==
            shared::kServiceNotConfiguration)
            settings_message(resident, text::kInvalidConfiguration);
    } else {
        settings_message(resident, file_access_error_text(opened.error));
    }
    resident.config.startup_flag = 0;
}

}  // namespace controller
