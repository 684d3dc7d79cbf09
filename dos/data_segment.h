#pragma once
// Where DOS keeps its state in the PC's memory. One segment holds the data
// (list of lists, the swappable data area with the InDOS flag and the
// current-PSP word, the current directory structure) and, above it, the code
// space for the kernel's native routines. The memory chain starts right
// after it, so a program that scans the data segment for the current-PSP
// word up to the first memory control block covers all of it.

#include <cstdint>

#include "pc/memory.h"

namespace dos {

constexpr uint16_t kDosSegment = 0x0070;
constexpr uint16_t kDosDataBytes = 0x0400;
constexpr uint16_t kDosCodeOffset = 0x0400;
constexpr uint16_t kDosCodeBytes = 0x0100;
constexpr uint16_t kFirstMcbSegment = kDosSegment + (kDosCodeOffset + kDosCodeBytes) / 16;
constexpr uint16_t kDosOwner = 0x0008;  // owner of blocks DOS keeps for itself

// The word just before the list of lists: the first MCB's segment.
constexpr uint16_t kFirstMcbWord = 0x0020;

// List of lists (INT 21h 52h returns its address).
namespace lol {
constexpr uint16_t kStart = 0x0022;
constexpr uint16_t kDpb = kStart + 0x00;           // far: drive parameter blocks (none)
constexpr uint16_t kSft = kStart + 0x04;           // far: system file table header
constexpr uint16_t kClockDevice = kStart + 0x08;   // far
constexpr uint16_t kConDevice = kStart + 0x0C;     // far
constexpr uint16_t kSectorBytes = kStart + 0x10;   // word
constexpr uint16_t kCds = kStart + 0x16;           // far: current directory structures
constexpr uint16_t kBlockDevices = kStart + 0x20;  // byte
constexpr uint16_t kLastDrive = kStart + 0x21;     // byte
constexpr uint16_t kNulDevice = kStart + 0x22;     // 18-byte NUL device header
}  // namespace lol

// Swappable data area, laid out as DOS 4 and later lay it out.
namespace sda {
constexpr uint16_t kStart = 0x0060;
constexpr uint16_t kCriticalError = kStart + 0x00;  // byte
constexpr uint16_t kInDos = kStart + 0x01;          // byte
constexpr uint16_t kErrorDrive = kStart + 0x02;     // byte
constexpr uint16_t kErrorLocus = kStart + 0x03;     // byte
constexpr uint16_t kErrorCode = kStart + 0x04;      // word
constexpr uint16_t kErrorAction = kStart + 0x06;    // byte
constexpr uint16_t kErrorClass = kStart + 0x07;     // byte
constexpr uint16_t kErrorPointer = kStart + 0x08;   // far
constexpr uint16_t kDta = kStart + 0x0C;            // far: current disk transfer address
constexpr uint16_t kCurrentPsp = kStart + 0x10;     // word
constexpr uint16_t kBreakSp = kStart + 0x12;        // word
constexpr uint16_t kReturnCode = kStart + 0x14;     // word: AL exit code, AH how it ended
constexpr uint16_t kCurrentDrive = kStart + 0x16;   // byte: 0 = A:
constexpr uint16_t kBreakFlag = kStart + 0x17;      // byte: Ctrl-Break checking
constexpr uint16_t kVerifyFlag = kStart + 0x18;     // byte
}  // namespace sda

// Current directory structures, one per drive A: to the last drive.
namespace cds {
constexpr uint16_t kStart = 0x0100;
constexpr uint16_t kEntryBytes = 0x58;
constexpr uint16_t kPathBytes = 67;     // "C:\..." ASCIZ
constexpr uint16_t kFlags = 0x43;       // word
constexpr uint16_t kFlagValid = 0x4000;
constexpr uint16_t kRootLength = 0x4F;  // word: 2, the "C:" before the root's backslash
}  // namespace cds

// A line read from CON for handle reads (length byte, count, text, CR).
constexpr uint16_t kConsoleLineBuffer = 0x0300;

// The system file table header (the entries themselves are the kernel's).
constexpr uint16_t kSftHeader = 0x0280;

constexpr uint8_t kDriveC = 2;  // 0 = A:
constexpr uint8_t kLastDrive = 3;

constexpr pc::FarPtr dos_address(uint16_t offset) { return {kDosSegment, offset}; }

}  // namespace dos
