#pragma once
// Start-up, installation, residency and removal of the speech controller.

#include <array>
#include <cstdint>

#include "pc/memory.h"

namespace dos {
class Process;
}

namespace controller {

struct Resident;

// Private stacks: slice size and nesting levels of each hook.
constexpr uint16_t kServiceSlice = 1049, kServiceLevels = 1;
constexpr uint16_t kKeyboardHardwareSlice = 350, kKeyboardHardwareLevels = 4;
constexpr uint16_t kVideoSlice = 250, kVideoLevels = 2;
constexpr uint16_t kKeyboardServiceSlice = 650, kKeyboardServiceLevels = 5;
constexpr uint16_t kIdleSlice = 1149, kIdleLevels = 2;

constexpr uint8_t kVectorKeyboardHardware = 0x09;
constexpr uint8_t kVectorVideo = 0x10;
constexpr uint8_t kVectorKeyboardService = 0x16;
constexpr uint8_t kVectorIdle = 0x28;
// When 61h-67h are all taken the service interrupt goes on the next one.
constexpr uint8_t kServiceVectorFallback = 0x68;

constexpr int kExitShort = 3;  // out of memory, or already loaded

// What start-up records for the other subsystems.
struct StartupState {
    uint8_t com_index = 0;  // 0 COM1, 1 COM2
    uint16_t indos_segment = 0;
    pc::FarPtr dta;
    std::array<uint16_t, 2> psp_words{};  // offsets in DOS's data segment
    int psp_word_count = 0;
    pc::FarPtr video_data{pc::kBiosDataSegment, 0x0049};
    uint8_t shift_flags = 0;
    uint8_t numlock_at_start = 0;
    // The hook blocks, in the data segment.
    pc::FarPtr service_block;
    pc::FarPtr keyboard_hardware_block;
    pc::FarPtr video_block;
    pc::FarPtr keyboard_service_block;
    pc::FarPtr idle_block;
};

// The program's main: returns only when it does not stay resident (the
// exit code: 3 when memory is short or a copy is already loaded).
int controller_main(Resident& resident, dos::Process& process);

// Command 59: gives the vectors back and frees the program's memory,
// unless another program has hooked one of them since.
void remove_resident(Resident& resident);

}  // namespace controller
