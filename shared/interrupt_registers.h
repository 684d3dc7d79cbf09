/*
 * Holds the register words in a packed layout and gives byte access to the halves of AX, BX, CX
 * and DX. A setter replaces one half and keeps the other, so a change made through it shows in the
 * whole word too.
 */
#pragma once
// The interrupted program's registers as a hook handler sees them: fourteen
// words in this order, on the hook's private stack.

#include <cstddef>
#include <cstdint>

namespace shared {

#pragma pack(push, 1)
struct InterruptRegisters {
    // Declaration order is the memory layout, so moving a name moves its register.
    uint16_t ax, bx, cx, dx, si, di, ds, es, ss, cs, flags, bp, sp, ip;

    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    // With ax = 0x1234, set_ah(0x56) keeps 0x34 and gives 0x5634.
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    uint8_t cl() const { return static_cast<uint8_t>(cx); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
};
#pragma pack(pop)

static_assert(sizeof(InterruptRegisters) == 28);
// Six words of two bytes precede ds, hence 12.
static_assert(offsetof(InterruptRegisters, ds) == 12);
static_assert(offsetof(InterruptRegisters, flags) == 20);
static_assert(offsetof(InterruptRegisters, ip) == 26);

}  // namespace shared
