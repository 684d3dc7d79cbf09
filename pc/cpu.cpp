/*
 * Lets native C++ run handlers that live in the machine's memory. interrupt_to, call_far and
 * poll_interrupts each note SS:SP, push a frame that returns to the stub address, and have
 * run_until_return drive step until CS:IP is the stub again with the stack back where it was.
 * Native routines reached through step may make such calls themselves, so the C++ stack nests
 * along with the virtual one.
 */
#include "pc/cpu.h"

#include <cstdio>
#include <memory>

#include "pc/fault.h"

namespace pc {

namespace {
constexpr uint8_t kNop = 0x90;
constexpr uint8_t kCallFar = 0x9A;
constexpr uint8_t kJmpFar = 0xEA;
constexpr uint8_t kRetfImm = 0xCA;
constexpr uint8_t kRetf = 0xCB;
constexpr uint8_t kInt = 0xCD;
constexpr uint8_t kIret = 0xCF;

// Drops the bits outside kDefined and forces bit 1, whatever a handler left in the stacked word:
// F202 becomes 0202.
uint16_t flags_from_stack(uint16_t word) {
    return static_cast<uint16_t>((word & flag::kDefined) | flag::kAlwaysOne);
}
}  // namespace

// The stub's routine captures `this`, so the Cpu must stay at its address as long as that routine
// can run. It runs when the stub is reached with SS:SP other than run_until_return expects.
Cpu::Cpu(Memory& memory, Natives& natives, FarPtr return_stub)
    : memory_(memory), natives_(natives), return_stub_(return_stub) {
    natives_.place(return_stub_, "native return",
                   [this] { fault("return to native code with the stack out of balance"); },
                   NativeExit::kNone);
}

void Cpu::push(uint16_t value) {
    regs.sp = static_cast<uint16_t>(regs.sp - 2);
    memory_.write16(linear(regs.ss, regs.sp), value);
}

uint16_t Cpu::pop() {
    uint16_t value = memory_.read16(linear(regs.ss, regs.sp));
    regs.sp = static_cast<uint16_t>(regs.sp + 2);
    return value;
}

void Cpu::set_interrupt_flag(bool on) {
    regs.set(flag::kInterrupt, on);
    if (on) poll_interrupts();
}

// FLAGS are pushed before IF and TF are cleared, so the handler's IRET brings back the caller's
// setting.
void Cpu::enter(FarPtr handler) {
    push(regs.flags);
    push(regs.cs);
    push(regs.ip);
    regs.set(flag::kInterrupt | flag::kTrap, false);
    regs.cs = handler.segment;
    regs.ip = handler.offset;
}

// The vector is read after the poll, so a hardware handler that runs here and changes it is taken
// into account.
void Cpu::interrupt(uint8_t number) {
    poll_interrupts();
    interrupt_to(vector(number));
}

void Cpu::interrupt_to(FarPtr handler) {
    uint16_t caller_cs = regs.cs, caller_ip = regs.ip;
    // Noted before the push. The frame takes 6 bytes, SP 0100 to 00FA, and both IRET (three words)
    // and RETF 2 (two words, then 2 bytes) lead back to 0100.
    uint16_t ss = regs.ss, sp = regs.sp;
    regs.cs = return_stub_.segment;
    regs.ip = return_stub_.offset;
    enter(handler);
    run_until_return(ss, sp);
    regs.cs = caller_cs;
    regs.ip = caller_ip;
    // The boundary after the IRET, taken here rather than inside it.
    poll_interrupts();
}

void Cpu::call_far(FarPtr target) {
    uint16_t caller_cs = regs.cs, caller_ip = regs.ip;
    // The frame here is 4 bytes, without FLAGS, so the target must end in a plain RETF; an IRET
    // would leave SP 2 too high and run into the stub's fault.
    uint16_t ss = regs.ss, sp = regs.sp;
    push(return_stub_.segment);
    push(return_stub_.offset);
    regs.cs = target.segment;
    regs.ip = target.offset;
    run_until_return(ss, sp);
    regs.cs = caller_cs;
    regs.ip = caller_ip;
}

void Cpu::poll_interrupts() {
    // One after another: the next request is taken once the last handler
    // has returned, not inside it, so a long run of keys nests no deeper
    // than one.
    while (!taking_irq_ && pic_ != nullptr && interrupts_enabled() && pic_->pending()) {
        uint8_t number = pic_->acknowledge();
        Registers saved = regs;
        uint16_t ss = regs.ss, sp = regs.sp;
        regs.cs = return_stub_.segment;
        regs.ip = return_stub_.offset;
        // Entering clears IF, so nothing else is taken until the handler
        // enables interrupts itself; the flag only guards this one boundary.
        taking_irq_ = true;
        enter(vector(number));
        taking_irq_ = false;
        run_until_return(ss, sp);
        // This restores FLAGS too, so IF is set again for the loop's next test even if the handler
        // returned with it clear.
        regs = saved;
    }
}

// The stack is compared as well because nested native calls share the one stub: arriving there
// with another SS:SP is not this call's return.
void Cpu::run_until_return(uint16_t ss, uint16_t sp) {
    while (!(regs.cs == return_stub_.segment && regs.ip == return_stub_.offset && regs.ss == ss &&
             regs.sp == sp)) {
        step();
    }
}

void Cpu::step() {
    static_assert((kBusyStride & (kBusyStride - 1)) == 0);
    if ((++steps_ & (kBusyStride - 1)) == 0 && stride_hook_) stride_hook_();
    uint32_t at = linear(regs.cs, regs.ip);
    uint8_t opcode = memory_.read8(at);
    switch (opcode) {
        case kNop: regs.ip = static_cast<uint16_t>(regs.ip + 1); return;
        case kCallFar: {
            uint16_t offset = memory_.read16(at + 1), segment = memory_.read16(at + 3);
            push(regs.cs);
            push(static_cast<uint16_t>(regs.ip + 5));
            regs.cs = segment;
            regs.ip = offset;
            return;
        }
        case kJmpFar:
            regs.ip = memory_.read16(at + 1);
            regs.cs = memory_.read16(at + 3);
            return;
        case kRetf:
            regs.ip = pop();
            regs.cs = pop();
            return;
        case kRetfImm: {
            uint16_t discard = memory_.read16(at + 1);
            regs.ip = pop();
            regs.cs = pop();
            regs.sp = static_cast<uint16_t>(regs.sp + discard);
            return;
        }
        case kIret:
            regs.ip = pop();
            regs.cs = pop();
            regs.flags = flags_from_stack(pop());
            // Back to native code, the native side takes what is pending
            // when the frame has gone (interrupt_to, poll_interrupts).
            if (!(regs.cs == return_stub_.segment && regs.ip == return_stub_.offset))
                poll_interrupts();
            return;
        case kInt: {
            uint8_t number = memory_.read8(at + 1);
            // IP passes the two-byte INT before enter pushes it; otherwise the IRET would come
            // back to the same INT.
            regs.ip = static_cast<uint16_t>(regs.ip + 2);
            poll_interrupts();
            enter(vector(number));
            return;
        }
        case kTrapOpcode: {
            const Natives::Entry* entry = natives_.find(at);
            if (entry == nullptr) fault("trap with no native routine");
            // IP moves on before the routine runs, so a CS:IP that the routine sets itself stands.
            regs.ip = static_cast<uint16_t>(regs.ip + 1);
            // Holding a reference of its own keeps the routine alive should it remove its own
            // entry while running.
            std::shared_ptr<const NativeRoutine> routine = entry->routine;
            (*routine)();
            return;
        }
        default: {
            char text[48];
            std::snprintf(text, sizeof text, "unknown opcode %02X", opcode);
            fault(text);
        }
    }
}

void Cpu::fault(const std::string& why) const {
    throw MachineFault(why + " at " + to_string(FarPtr{regs.cs, regs.ip}));
}

}  // namespace pc
