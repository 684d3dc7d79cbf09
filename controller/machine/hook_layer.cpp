#include "controller/machine/hook_layer.h"

#include <cstring>

#include "pc/fault.h"

namespace controller {

namespace {

constexpr uint8_t kDosFreeMemory = 0x49;
constexpr uint8_t kDosGetPsp = 0x62;
constexpr uint16_t kPspEnvironment = 0x2C;
constexpr uint8_t kMcbMiddle = 'M';
constexpr uint8_t kMcbLast = 'Z';
constexpr int kErrorInvalidBlock = 9;

void write_record(pc::Memory& memory, uint32_t at, const InterruptRegisters& regs) {
    uint8_t bytes[sizeof(InterruptRegisters)];
    std::memcpy(bytes, &regs, sizeof regs);
    memory.write_block(at, bytes);
}

// AX, BX, CX, DX, SI, DI, DS, ES and BP: what the record hands over both ways.
void load_general_registers(pc::Registers& r, const InterruptRegisters& regs) {
    r.ax = regs.ax;
    r.bx = regs.bx;
    r.cx = regs.cx;
    r.dx = regs.dx;
    r.si = regs.si;
    r.di = regs.di;
    r.ds = regs.ds;
    r.es = regs.es;
    r.bp = regs.bp;
}

void store_general_registers(InterruptRegisters& regs, const pc::Registers& r) {
    regs.ax = r.ax;
    regs.bx = r.bx;
    regs.cx = r.cx;
    regs.dx = r.dx;
    regs.si = r.si;
    regs.di = r.di;
    regs.ds = r.ds;
    regs.es = r.es;
    regs.bp = r.bp;
}

}  // namespace

HookLayer::HookLayer(pc::Machine& machine, pc::CodeArea& code, uint16_t data_segment, uint16_t psp)
    : machine_(machine), code_(code), data_segment_(data_segment), psp_(psp) {
    // The dispatchers end in IRET: they return straight to the interrupted
    // program, never through the block's own IRET and RETF bytes.
    service_dispatcher_ = code_.add("service dispatcher", [this] { dispatch(Kind::kService); },
                                    pc::NativeExit::kIret);
    hardware_dispatcher_ = code_.add("hardware dispatcher", [this] { dispatch(Kind::kHardware); },
                                     pc::NativeExit::kIret);
}

pc::FarPtr HookLayer::place_handler(std::string name, HookHandler handler) {
    pc::FarPtr at = code_.add(std::move(name), [this] {
        throw pc::MachineFault("hook handler entered by a far call instead of its dispatcher");
    }, pc::NativeExit::kRetf);
    handlers_[at.linear()] = std::move(handler);
    return at;
}

int HookLayer::hook_install_service(int vector, pc::FarPtr handler, std::string_view ident,
                                    pc::FarPtr block, pc::FarPtr stack_area, uint16_t slice_size,
                                    uint16_t levels) {
    return install(Kind::kService, vector, handler, ident, block, stack_area, slice_size, levels);
}

int HookLayer::hook_install_hardware(int vector, pc::FarPtr handler, std::string_view ident,
                                     pc::FarPtr block, pc::FarPtr stack_area, uint16_t slice_size,
                                     uint16_t levels) {
    return install(Kind::kHardware, vector, handler, ident, block, stack_area, slice_size, levels);
}

int HookLayer::install(Kind kind, int vector, pc::FarPtr handler, std::string_view ident,
                       pc::FarPtr block_at, pc::FarPtr stack_area, uint16_t slice_size,
                       uint16_t levels) {
    if (vector < 0 || vector > 255) return 1;
    pc::FarPtr dispatcher = kind == Kind::kService ? service_dispatcher_ : hardware_dispatcher_;
    HookBlock block{};
    block.nop = shared::kOpNop;
    block.call_far = shared::kOpCallFar;
    block.dispatcher_offset = dispatcher.offset;
    block.dispatcher_segment = dispatcher.segment;
    block.iret = shared::kOpIret;
    block.retf = shared::kOpRetf;
    block.stack_offset = stack_area.offset;
    block.stack_segment = data_segment_;
    block.slice_size = slice_size;
    block.stack_top = stack_area.offset;
    block.data_segment = data_segment_;
    block.extra_segment = data_segment_;
    block.handler_offset = handler.offset;
    block.handler_segment = handler.segment;
    block.psp = psp_;
    block.level = 0;
    block.max_level = levels;
    block.signature = shared::kHookSignature;
    block.complement = shared::kHookComplement;
    std::memcpy(block.ident, ident.data(), ident.size() < 16 ? ident.size() : 16);
    shared::write_hook_block(machine_.memory, block_at, block);

    uint8_t number = static_cast<uint8_t>(vector);
    const bool was_on = interrupts_enable(false);
    block.previous_offset = machine_.cpu.vector(number).offset;
    block.previous_segment = machine_.cpu.vector(number).segment;
    shared::write_hook_block(machine_.memory, block_at, block);
    machine_.cpu.set_vector(number, block_at);
    if (was_on) interrupts_enable(true);
    return 0;
}

void HookLayer::dispatch(Kind kind) {
    pc::Cpu& cpu = machine_.cpu;
    pc::Registers& r = cpu.regs;
    pc::Memory& memory = machine_.memory;

    // The far call's return address names the block; the interrupt frame
    // (IP, CS, FLAGS) lies under it.
    uint16_t return_ip = cpu.pop();
    uint16_t return_cs = cpu.pop();
    pc::FarPtr block_at{return_cs, static_cast<uint16_t>(return_ip - shared::kHookReturnOffset)};
    uint16_t frame_sp = r.sp;
    bool entry_if = r.test(pc::flag::kInterrupt);
    pc::Registers interrupted = r;
    for (uint16_t value : {r.ax, r.bx, r.cx, r.dx, r.ds, r.flags, r.es, r.si, r.bp})
        cpu.push(value);

    HookBlock block = shared::read_hook_block(memory, block_at);
    if (block.level >= block.max_level) {
        r = interrupted;
        if (kind == Kind::kHardware) acknowledge_keyboard();
        return;
    }

    interrupts_enable(false);
    block = shared::read_hook_block(memory, block_at);
    block.level++;
    block.stack_top = static_cast<uint16_t>(block.stack_top + block.slice_size);
    shared::write_hook_block(memory, block_at, block);
    uint16_t interrupted_ss = r.ss;
    r.ss = block.stack_segment;
    r.sp = block.stack_top;
    r.set(pc::flag::kInterrupt, entry_if);

    uint32_t frame = pc::linear(interrupted.ss, frame_sp);
    InterruptRegisters regs{interrupted.ax, interrupted.bx, interrupted.cx, interrupted.dx,
                            interrupted.si, interrupted.di, interrupted.ds, interrupted.es,
                            interrupted.ss, memory.read16(frame + 2), memory.read16(frame + 4),
                            interrupted.bp, frame_sp, memory.read16(frame)};
    r.sp = static_cast<uint16_t>(r.sp - sizeof(InterruptRegisters));
    uint32_t record_at = pc::linear(r.ss, r.sp);
    write_record(memory, record_at, regs);
    r.ds = block.data_segment;
    r.es = block.extra_segment;
    r.set(pc::flag::kDirection, false);

    auto handler = handlers_.find(block.handler().linear());
    if (handler == handlers_.end())
        throw pc::MachineFault("hook block at " + pc::to_string(block_at) + " names no handler");
    uint16_t action = 0;
    HookHandler run = handler->second;
    run(regs, block_at, action);
    write_record(memory, record_at, regs);

    interrupts_enable(false);
    block = shared::read_hook_block(memory, block_at);
    block.level--;
    block.stack_top = static_cast<uint16_t>(block.stack_top - block.slice_size);
    shared::write_hook_block(memory, block_at, block);
    r.ss = interrupted_ss;
    r.sp = regs.sp;
    uint32_t out = pc::linear(r.ss, r.sp);
    memory.write16(out, regs.ip);
    memory.write16(out + 2, regs.cs);
    memory.write16(out + 4, regs.flags);
    load_general_registers(r, regs);
    if (kind == Kind::kHardware && action == kActionSwallow) acknowledge_keyboard();
    // The IRET that follows the trap returns through the frame just written.
}

void HookLayer::acknowledge_keyboard() {
    pc::Ports& ports = machine_.ports;
    uint8_t value = ports.in(pc::kSystemControl);
    ports.out(pc::kSystemControl, value | pc::kKeyboardAcknowledge);
    ports.out(pc::kSystemControl, value);
    ports.out(pc::kPicCommand, pc::kEndOfInterrupt);
}

int HookLayer::hook_chain(pc::FarPtr previous, InterruptRegisters& regs) {
    if (previous.is_null()) return 1;
    pc::Cpu& cpu = machine_.cpu;
    pc::Registers saved = cpu.regs;
    pc::Registers& r = cpu.regs;
    load_general_registers(r, regs);
    // The frame carries the record's flags; the handler starts with IF and
    // TF cleared, as after an INT.
    r.flags = regs.flags;
    cpu.interrupt_to(previous);
    store_general_registers(regs, r);
    regs.flags = r.flags;
    cpu.regs = saved;
    return 0;
}

int HookLayer::hook_release_memory(uint16_t psp) {
    pc::Cpu& cpu = machine_.cpu;
    pc::Memory& memory = machine_.memory;
    pc::Registers saved = cpu.regs;
    cpu.regs.set_ah(kDosGetPsp);
    cpu.interrupt(0x21);
    uint16_t running = cpu.regs.bx;
    uint16_t lowest = running;
    for (uint16_t segment : {psp, memory.read16(pc::linear(running, kPspEnvironment)),
                             memory.read16(pc::linear(psp, kPspEnvironment))}) {
        if (segment != 0 && segment < lowest) lowest = segment;
    }

    int result = kErrorInvalidBlock;
    uint16_t mcb = static_cast<uint16_t>(lowest - 1);
    for (;;) {
        uint8_t type = memory.read8(pc::linear(mcb, 0));
        if (type != kMcbMiddle && type != kMcbLast) break;
        uint16_t owner = memory.read16(pc::linear(mcb, 1));
        uint16_t size = memory.read16(pc::linear(mcb, 3));
        if (owner == psp) {
            cpu.regs.set_ah(kDosFreeMemory);
            cpu.regs.es = static_cast<uint16_t>(mcb + 1);
            cpu.interrupt(0x21);
            if (cpu.regs.test(pc::flag::kCarry)) {
                result = cpu.regs.ax;
                break;
            }
            result = 0;
        }
        if (type == kMcbLast) break;
        mcb = static_cast<uint16_t>(mcb + size + 1);
    }
    cpu.regs = saved;
    return result;
}

bool HookLayer::interrupts_enable(bool on) {
    const bool was_on = machine_.cpu.interrupts_enabled();
    machine_.cpu.set_interrupt_flag(on);
    return was_on;
}

}  // namespace controller
