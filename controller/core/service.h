#pragma once
// The service interrupt: how the loader and the resident's own menus load
// and save configuration and dictionary files. AL names the function, ES:SI
// the file; AL returns the result and AH 0.

#include <array>
#include <cstdint>
#include <string_view>

#include "shared/interrupt_registers.h"
#include "shared/service_protocol.h"

namespace controller {

struct Resident;

// A service function: the file name (NUL-terminated, at most 77 characters)
// in, the result code out.
using ServiceFunction = uint8_t (*)(Resident& resident, const char* name);
// A service function of a lower floor, which takes that floor's part.
template <auto function>
uint8_t part_function(Resident& resident, const char* name) {
    return function(resident, name);
}

struct ServiceState {
    // The vector the service interrupt is installed on; the video hook
    // reports it through INT 10h function 90h.
    uint8_t service_vector = shared::kServiceVectorFirst;
    // Functions 1 to 4; an empty entry answers as an unknown function.
    std::array<ServiceFunction, 4> functions{};
    // Offset in the data segment of the name the resident's own calls hand
    // over (allocated at installation, 77 characters and a NUL).
    uint16_t name_buffer = 0;
};

void service_handler(Resident& resident, shared::InterruptRegisters& regs);

// The resident's own call of its service, as the loader makes it: INT on
// the service vector with AL the function and ES:SI the name, copied into
// the name buffer (cut at 77 characters). Returns AL. The caller's
// registers are as they were afterwards.
uint8_t service_call(Resident& resident, uint8_t function, std::string_view name);

// At installation: the frames get their defaults, and "YARO.YCF" is loaded
// through the service interrupt when it is there.
void config_startup_load(Resident& resident);

}  // namespace controller
