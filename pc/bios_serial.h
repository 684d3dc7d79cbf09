#pragma once
// INT 14h, the serial port BIOS: line setup, sending and receiving one
// byte, and status, for the ports whose base the data area lists at
// 0040:0000 (DX = 0 for COM1).

#include <cstdint>

#include "pc/clock.h"

namespace pc {

class Machine;

constexpr uint8_t kSerialInterrupt = 0x14;

namespace serial_service {
// Functions, in AH.
constexpr uint8_t kInitialize = 0x00;
constexpr uint8_t kSend = 0x01;
constexpr uint8_t kReceive = 0x02;
constexpr uint8_t kStatus = 0x03;

// The parameter byte of function 00h: bits 7-5 the baud rate, then the
// bits of the line control register as they stand (parity 4-3, stop
// bits 2, word length 1-0).
constexpr int kBaudShift = 5;
constexpr uint8_t kLineBits = 0x1F;

// In AH: the port did not get ready in time.
constexpr uint8_t kTimedOut = 0x80;
}  // namespace serial_service

// What POST stores at 0040:007C for each port: how long the BIOS waits.
constexpr uint8_t kDefaultSerialTimeout = 1;
// One unit of that count.
constexpr Clocks kSerialTimeoutUnit = 18 * kClocksPerTick;

// Places INT 14h and sets its vector.
void install_serial_bios(Machine& machine);

}  // namespace pc
