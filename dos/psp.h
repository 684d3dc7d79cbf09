#pragma once
// The program segment prefix and the environment block, as DOS lays them
// out for every process.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/memory.h"

namespace dos {

namespace psp {
constexpr uint16_t kInt20 = 0x00;           // CD 20
constexpr uint16_t kTopOfMemory = 0x02;     // first segment past the block
constexpr uint16_t kTerminate = 0x0A;       // far: INT 22h at start (the parent's return)
constexpr uint16_t kBreak = 0x0E;           // far: INT 23h at start
constexpr uint16_t kCriticalError = 0x12;   // far: INT 24h at start
constexpr uint16_t kParent = 0x16;          // parent's PSP segment
constexpr uint16_t kHandles = 0x18;         // job file table: 20 bytes of SFT indexes
constexpr uint16_t kEnvironment = 0x2C;     // environment segment
constexpr uint16_t kStackSave = 0x2E;       // far: SS:SP at the last INT 21h
constexpr uint16_t kHandleCount = 0x32;     // word
constexpr uint16_t kHandleTable = 0x34;     // far: the job file table
constexpr uint16_t kPrevious = 0x38;        // far: FFFF:FFFF
constexpr uint16_t kDosVersion = 0x40;      // word, reported version
constexpr uint16_t kDispatch = 0x50;        // CD 21 CB
constexpr uint16_t kFcb1 = 0x5C;
constexpr uint16_t kFcb2 = 0x6C;
constexpr uint16_t kTail = 0x80;            // length byte, characters, CR
constexpr uint16_t kDefaultDta = 0x80;
constexpr uint16_t kHandleSlots = 20;
constexpr uint8_t kClosedHandle = 0xFF;
constexpr uint16_t kTailMax = 126;  // characters, before the CR
constexpr uint16_t kInt20Instruction = 0x20CD;  // CD 20, as a word
constexpr uint8_t kIntOpcode = 0xCD;
constexpr uint8_t kRetfOpcode = 0xCB;
constexpr uint16_t kReportedVersion = 0x0005;  // 5.00, major in the low byte
}  // namespace psp

// An environment block: "NAME=value" strings each ended by NUL, an empty
// string, a word count (1) and the program's full name.
namespace environment {
constexpr uint16_t kMaxBytes = 0x8000;
std::vector<std::string> read_strings(const pc::Memory& memory, uint16_t segment);
// The full name after the strings, empty when there is none.
std::string read_program_name(const pc::Memory& memory, uint16_t segment);
std::vector<uint8_t> build(const std::vector<std::string>& strings, std::string_view program_name);
// The value of NAME (compared without regard to case).
std::string lookup(const std::vector<std::string>& strings, std::string_view name, bool* found = nullptr);
}  // namespace environment

}  // namespace dos
