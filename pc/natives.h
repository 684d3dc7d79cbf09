#pragma once
// Native routines: C++ functions placed at far addresses. The bytes at such
// an address are the trap opcode, which the micro-interpreter turns into a
// call of the routine, followed by the instruction that ends the routine as
// the caller expects (IRET for an interrupt routine, RETF for a far-called
// one), so a routine placed in a vector or far-called from real code bytes
// returns exactly as machine code would.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "pc/memory.h"

namespace pc {

constexpr uint8_t kTrapOpcode = 0xF1;

using NativeRoutine = std::function<void()>;

// The instruction that follows the trap.
enum class NativeExit : uint8_t {
    kNone,   // the routine sets CS:IP itself
    kIret,   // 0xCF
    kRetf,   // 0xCB
    kRetf2,  // 0xCA 02 00: far return that discards the caller's flags word
};

class Natives {
public:
    explicit Natives(Memory& memory) : memory_(memory) {}

    struct Entry {
        std::string name;
        // Shared so that a running routine survives being replaced or removed.
        std::shared_ptr<const NativeRoutine> routine;
    };

    // Writes the trap and its exit instruction at `at`; returns the address
    // after them.
    FarPtr place(FarPtr at, std::string name, NativeRoutine routine, NativeExit exit);
    void remove(FarPtr at) { entries_.erase(at.linear()); }
    // Drops every routine placed in [first, last] (a freed memory block).
    void remove_range(uint32_t first, uint32_t last);
    const Entry* find(uint32_t linear) const;
    static uint16_t size_of(NativeExit exit);

private:
    Memory& memory_;
    std::unordered_map<uint32_t, Entry> entries_;
};

// A stretch of code space in one segment where an owner places its routines
// one after another (the BIOS in F000, DOS in its own segment, a program in
// its own memory block).
class CodeArea {
public:
    CodeArea(Natives& natives, FarPtr start, uint16_t size)
        : natives_(&natives), next_(start), end_(start.offset + uint32_t{size}) {}

    FarPtr add(std::string name, NativeRoutine routine, NativeExit exit);
    FarPtr next() const { return next_; }

private:
    Natives* natives_;
    FarPtr next_;
    uint32_t end_;
};

}  // namespace pc
