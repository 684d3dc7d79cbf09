/*
 * Works out the time from the BIOS tick count and draws it from inside the timer interrupt. main
 * saves the old INT 1Ch vector, installs a native hook and stays resident; from then on the
 * interrupt runs tick, which chains first and redraws only when the second has changed. previous_
 * and shown_ carry the state from one interrupt to the next.
 */
#include "apps/clock.h"

#include <algorithm>

#include "dos/runtime.h"
#include "pc/bios_data.h"
#include "pc/bios_time.h"
#include "pc/bios_video.h"

namespace apps {

namespace {

constexpr uint64_t kSecondsPerDay = 24 * 60 * 60;
constexpr uint8_t kLastTextMode = 3;  // modes 0 to 3 are the colour text modes

bool text_mode(uint8_t mode) {
    return mode <= kLastTextMode || mode == pc::video::kMonoText;
}

char digit(int value) {
    return static_cast<char>('0' + value % 10);
}

}  // namespace

TimeOfDay time_of_day(uint32_t ticks) {
    // Widened to 64 bits because the product passes 32 bits within a day. The division rounds
    // down: 1092 ticks give 59 seconds, 1093 give 60.
    uint64_t seconds = uint64_t{ticks} * pc::kClocksPerTick / pc::kPitHz;
    seconds = std::min(seconds, kSecondsPerDay - 1);
    return {static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60)};
}

std::array<char, 8> format_time(TimeOfDay time) {
    return {digit(time.hours / 10),   digit(time.hours),   ':',
            digit(time.minutes / 10), digit(time.minutes), ':',
            digit(time.seconds / 10), digit(time.seconds)};
}

void show_time(pc::Memory& memory, TimeOfDay time) {
    uint8_t mode = pc::bios::read8(memory, pc::bios::kVideoMode);
    if (!text_mode(mode)) return;
    uint16_t segment = pc::video::text_segment(mode);
    int columns = pc::bios::read16(memory, pc::bios::kVideoColumns);
    uint16_t page_start = pc::bios::read16(memory, pc::bios::kVideoPageStart);
    // A cell is two bytes, character then attribute: with 80 columns the clock starts 2 * 72 = 144
    // bytes into the page.
    uint32_t first =
        pc::linear(segment, page_start) + 2 * uint32_t(std::max(columns - kClockWidth, 0));
    std::array<char, 8> text = format_time(time);
    for (int n = 0; n < kClockWidth; ++n)
        memory.write8(first + 2 * uint32_t(n), static_cast<uint8_t>(text[static_cast<size_t>(n)]));
}

void Clock::tick(pc::Machine& machine) {
    machine.cpu.interrupt_to(previous_);
    TimeOfDay now = time_of_day(pc::tick_count(machine.memory));
    if (shown_ == now) return;
    shown_ = now;
    show_time(machine.memory, now);
}

int Clock::main(dos::Process& process) {
    dos::Runtime runtime(process);
    pc::Machine& machine = process.machine();
    // Read before the hook goes in; afterwards the vector would name the hook itself, and tick
    // would chain to itself without end.
    previous_ = runtime.get_vector(pc::kUserTickInterrupt);
    // The hook captures this, so the Clock must outlive main.
    pc::FarPtr hook = process.code().add(
        "CLOCK INT 1Ch", [this, &machine] { tick(machine); }, pc::NativeExit::kIret);
    runtime.set_vector(pc::kUserTickInterrupt, hook);
    runtime.print("CLOCK installed\n");
    runtime.keep_resident(0, process.resident_paragraphs());
}

std::unique_ptr<dos::Program> make_clock() {
    return std::make_unique<Clock>();
}

}  // namespace apps
