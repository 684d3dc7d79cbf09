#pragma once
// The 8086 register file, interrupt frames on the virtual stack, and the
// micro-interpreter for the few real instructions that vectors and hook
// blocks hold: NOP, CALL FAR, JMP FAR, RETF, RETF n, IRET, INT n and the
// native trap. Everything else is native C++ reached through the trap.

#include <cstdint>
#include <functional>

#include "pc/memory.h"
#include "pc/natives.h"

namespace pc {

namespace flag {
constexpr uint16_t kCarry = 0x0001;
constexpr uint16_t kAlwaysOne = 0x0002;
constexpr uint16_t kParity = 0x0004;
constexpr uint16_t kAuxCarry = 0x0010;
constexpr uint16_t kZero = 0x0040;
constexpr uint16_t kSign = 0x0080;
constexpr uint16_t kTrap = 0x0100;
constexpr uint16_t kInterrupt = 0x0200;
constexpr uint16_t kDirection = 0x0400;
constexpr uint16_t kOverflow = 0x0800;
// The bits an 8086 keeps; the rest read as in the pushed word.
constexpr uint16_t kDefined = 0x0FD5;
}  // namespace flag

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0, sp = 0;
    uint16_t cs = 0, ds = 0, es = 0, ss = 0;
    uint16_t ip = 0, flags = flag::kAlwaysOne;

    static constexpr uint8_t lo(uint16_t r) { return static_cast<uint8_t>(r); }
    static constexpr uint8_t hi(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
    static constexpr void set_lo(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0xFF00) | v); }
    static constexpr void set_hi(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0x00FF) | (v << 8)); }

    uint8_t al() const { return lo(ax); }
    uint8_t ah() const { return hi(ax); }
    uint8_t bl() const { return lo(bx); }
    uint8_t bh() const { return hi(bx); }
    uint8_t cl() const { return lo(cx); }
    uint8_t ch() const { return hi(cx); }
    uint8_t dl() const { return lo(dx); }
    uint8_t dh() const { return hi(dx); }
    void set_al(uint8_t v) { set_lo(ax, v); }
    void set_ah(uint8_t v) { set_hi(ax, v); }
    void set_bl(uint8_t v) { set_lo(bx, v); }
    void set_bh(uint8_t v) { set_hi(bx, v); }
    void set_cl(uint8_t v) { set_lo(cx, v); }
    void set_ch(uint8_t v) { set_hi(cx, v); }
    void set_dl(uint8_t v) { set_lo(dx, v); }
    void set_dh(uint8_t v) { set_hi(dx, v); }

    bool test(uint16_t mask) const { return (flags & mask) != 0; }
    void set(uint16_t mask, bool on) { flags = static_cast<uint16_t>(on ? flags | mask : flags & ~mask); }
};

// What the CPU asks when it may take a hardware interrupt (the 8259).
class InterruptController {
public:
    virtual ~InterruptController() = default;
    virtual bool pending() const = 0;
    // The interrupt acknowledge cycle: returns the vector of the IRQ taken.
    virtual uint8_t acknowledge() = 0;
};

class Cpu {
public:
    // `return_stub` is a free byte the CPU uses as the return address of the
    // frames that native code pushes when it calls into the machine.
    Cpu(Memory& memory, Natives& natives, FarPtr return_stub);

    Registers regs;

    void attach(InterruptController& pic) { pic_ = &pic; }

    void push(uint16_t value);
    uint16_t pop();

    FarPtr vector(uint8_t number) const { return memory_.read_far(uint32_t{number} * 4); }
    void set_vector(uint8_t number, FarPtr target) { memory_.write_far(uint32_t{number} * 4, target); }

    bool interrupts_enabled() const { return regs.test(flag::kInterrupt); }
    // STI / CLI; enabling takes a pending hardware interrupt at once.
    void set_interrupt_flag(bool on);

    // A software INT issued by native code: FLAGS, CS, IP are pushed on SS:SP,
    // IF and TF cleared, and the handler the vector names runs until it
    // returns past that frame (IRET, or RETF 2 keeping its flags). CS and IP
    // are those of the caller again afterwards; all other registers are as
    // the handler left them.
    void interrupt(uint8_t number);
    // The same with the handler given instead of its vector: how a hook
    // calls the handler it replaced (PUSHF, CALL FAR).
    void interrupt_to(FarPtr handler);
    // Far-calls `target` from native code and runs it until its RETF.
    void call_far(FarPtr target);

    // Takes a pending, unmasked hardware interrupt if IF is set: an INT of
    // its vector with every register saved and restored around it.
    void poll_interrupts();

    // Executes the instruction at CS:IP.
    void step();

    uint64_t steps() const { return steps_; }

    // Called at the boundary before every kBusyStride-th instruction: how
    // the host gets a look in while programs run without an idle point.
    static constexpr uint64_t kBusyStride = 4096;
    void on_stride(std::function<void()> hook) { stride_hook_ = std::move(hook); }

private:
    void enter(FarPtr handler);
    void run_until_return(uint16_t ss, uint16_t sp);
    [[noreturn]] void fault(const std::string& why) const;

    Memory& memory_;
    Natives& natives_;
    FarPtr return_stub_;
    InterruptController* pic_ = nullptr;
    bool taking_irq_ = false;
    uint64_t steps_ = 0;
    std::function<void()> stride_hook_;
};

}  // namespace pc
