#pragma once
// INT 11h (the equipment word) and INT 12h (the memory size), and the
// equipment word POST stores for the machine's options.

#include <cstdint>

namespace pc {

class Machine;
struct MachineOptions;

constexpr uint8_t kEquipmentInterrupt = 0x11;
constexpr uint8_t kMemorySizeInterrupt = 0x12;

namespace equipment {
constexpr uint16_t kVideoMask = 0x0030;
constexpr uint16_t kVideoColour40 = 0x0010;
constexpr uint16_t kVideoColour80 = 0x0020;
constexpr uint16_t kVideoMono = 0x0030;
constexpr int kSerialShift = 9;
constexpr uint16_t kSerialMask = 0x0E00;
}  // namespace equipment

constexpr uint16_t kConventionalMemoryKib = 640;

uint16_t equipment_word(const MachineOptions& options);

// Places INT 11h and INT 12h and sets their vectors.
void install_equipment_bios(Machine& machine);

}  // namespace pc
