// A software INT issued by native code, through a hook-like block of real
// code bytes (NOP, CALL FAR dispatcher) whose dispatcher chains to the
// handler it replaced, as a resident program's hook does.

#include <benchmark/benchmark.h>

#include "pc/machine.h"

namespace {

void BM_InterruptThroughHookBlock(benchmark::State& state) {
    pc::Machine machine;
    pc::Cpu& cpu = machine.cpu;
    cpu.regs.ss = 0x3000;
    cpu.regs.sp = 0x1000;
    pc::CodeArea code{machine.natives, pc::FarPtr{0x2000, 0}, 0x100};

    pc::FarPtr bios = code.add("bios", [&] { cpu.regs.ax++; }, pc::NativeExit::kIret);
    cpu.set_vector(0x10, bios);
    pc::FarPtr previous = cpu.vector(0x10);
    pc::FarPtr dispatcher = code.add("dispatcher", [&] {
        // Drop the far call's return address and chain; the IRET after the
        // trap returns to the interrupted code.
        cpu.pop();
        cpu.pop();
        cpu.interrupt_to(previous);
    }, pc::NativeExit::kIret);
    const pc::FarPtr block{0x4000, 0x0010};
    uint32_t at = block.linear();
    machine.memory.write8(at, 0x90);
    machine.memory.write8(at + 1, 0x9A);
    machine.memory.write_far(at + 2, dispatcher);
    machine.memory.write8(at + 6, 0xCF);
    machine.memory.write8(at + 7, 0xCB);
    cpu.set_vector(0x10, block);

    for (auto _ : state) {
        cpu.interrupt(0x10);
        benchmark::DoNotOptimize(cpu.regs.ax);
    }
}
BENCHMARK(BM_InterruptThroughHookBlock);

}  // namespace
