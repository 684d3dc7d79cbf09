#pragma once
// The PC's serial ports: the base port and the IRQ of each COM port. COM3
// and COM4 share the lines of COM1 and COM2, as on an ISA PC.

#include <array>
#include <cstdint>

namespace pc {

constexpr uint16_t kCom1Base = 0x3F8;
constexpr uint16_t kCom2Base = 0x2F8;
constexpr uint16_t kCom3Base = 0x3E8;
constexpr uint16_t kCom4Base = 0x2E8;

// The base ports of COM1 to COM4, in the order POST lists them.
constexpr std::array<uint16_t, 4> kSerialBases = {kCom1Base, kCom2Base, kCom3Base, kCom4Base};

constexpr int kCom1Irq = 4;
constexpr int kCom2Irq = 3;
constexpr int kCom3Irq = kCom1Irq;
constexpr int kCom4Irq = kCom2Irq;

}  // namespace pc
