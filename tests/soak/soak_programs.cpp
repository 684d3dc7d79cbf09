/*
 * Two DOS programs that watch the keyboard service, INT 16h, from inside the machine. Both hook it
 * through the same install function: one then stays resident, the other runs EDIT over and over. A
 * hook calls the handler it found when installed and reports a key only after that handler has
 * answered, so load order decides which side of another resident it sees.
 */
#include "tests/soak/soak_programs.h"

#include <stdexcept>

#include "pc/machine.h"

namespace soak {

namespace {

namespace service = pc::keyboard_service;

constexpr uint8_t kKeyboardService = 0x16;
constexpr uint8_t kControlBreakExit = 0x23;

bool is_read(uint8_t function) {
    return function == service::kRead || function == service::kReadEnhanced;
}

}  // namespace

int KeyTap::main(dos::Process& process) {
    dos::Runtime runtime(process);
    install(process, runtime, name_, seen_);
    runtime.keep_resident(0, process.resident_paragraphs());
}

void KeyTap::install(dos::Process& process, dos::Runtime& runtime, const std::string& name,
                     Seen seen, Entered entered) {
    pc::Machine& machine = process.machine();
    const pc::FarPtr previous = runtime.get_vector(kKeyboardService);
    pc::FarPtr tap = process.code().add(
        name,
        [&machine, previous, seen = std::move(seen), entered = std::move(entered)] {
            pc::Cpu& cpu = machine.cpu;
            const uint8_t function = cpu.regs.ah();
            if (entered) entered(function);
            // Taken before the chained call: the caller's interrupt frame, with IP at +0, CS at +2
            // and flags at +4.
            const uint32_t frame = pc::linear(cpu.regs.ss, cpu.regs.sp);
            cpu.interrupt_to(previous);
            constexpr uint16_t kAnswer = pc::flag::kZero | pc::flag::kCarry;
            // IRET restores the flags from the frame, so the handler's zero and carry must be
            // copied there or the caller would miss them; a status call tells by zero whether a
            // key waits. The other flags stay the caller's.
            const uint16_t flags = machine.memory.read16(frame + 4);
            machine.memory.write16(frame + 4, static_cast<uint16_t>((flags & ~kAnswer) |
                                                                    (cpu.regs.flags & kAnswer)));
            // A status call leaves the key in the buffer, so reporting it would count the key
            // twice.
            if (is_read(function)) seen(cpu.regs.ax);
        },
        pc::NativeExit::kIret);
    runtime.set_vector(kKeyboardService, tap);
}

int EditLoop::main(dos::Process& process) {
    dos::Runtime runtime(process);
    KeyTap::install(process, runtime, "soak INT 16h above", seen_, entered_);
    // Returns at once, so that Ctrl+C or Ctrl+Break does not end the program through DOS's default
    // handler.
    runtime.set_vector(kControlBreakExit,
                       process.code().add("soak INT 23h", [] {}, pc::NativeExit::kIret));
    for (;;) {
        // Counted before the spawn, so the count is already 1 while the first EDIT loads.
        ++runs_;
        dos::Result run = runtime.spawn("C:\\EDIT.EXE", {});
        if (!run.ok()) throw std::runtime_error("EDIT could not be run");
    }
}

}  // namespace soak
