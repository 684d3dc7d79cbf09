// One key from the keyboard to the program: press and release, IRQ 1 into
// the BIOS's INT 09h for the make and the break code, the key word into the
// buffer at 0040:001E, and out again through INT 16h 00h.

#include <benchmark/benchmark.h>

#include "pc/bios_keyboard.h"
#include "pc/machine.h"
#include "pc/post.h"

namespace {

constexpr pc::KeyCode kA{0x1E, false, false};
constexpr pc::KeyCode kGreyLeft{0x4B, true, false};

void type_and_read(benchmark::State& state, pc::KeyCode key, uint8_t function) {
    pc::Machine machine;
    pc::post(machine);
    machine.cpu.regs.ss = 0x7000;
    machine.cpu.regs.sp = 0xFFF0;
    for (auto _ : state) {
        machine.keyboard.press(key);
        machine.keyboard.release(key);
        machine.cpu.regs.ax = static_cast<uint16_t>(function << 8);
        machine.cpu.interrupt(pc::kKeyboardService);
        benchmark::DoNotOptimize(machine.cpu.regs.ax);
    }
    if (machine.cpu.regs.ax == 0) state.SkipWithError("no key word came back");
}

void BM_KeyToInt16(benchmark::State& state) {
    type_and_read(state, kA, pc::keyboard_service::kRead);
}
BENCHMARK(BM_KeyToInt16);

// E0 4B E0 CB: four interrupts for one key word.
void BM_GreyKeyToInt16Enhanced(benchmark::State& state) {
    type_and_read(state, kGreyLeft, pc::keyboard_service::kReadEnhanced);
}
BENCHMARK(BM_GreyKeyToInt16Enhanced);

}  // namespace
