#pragma once
// CLOCK: stays resident on the timer tick (INT 1Ch, chained to the handler
// it replaced) and keeps the time of day, hh:mm:ss, in the top right corner
// of the screen, written straight into video memory once a second. The time
// comes from the BIOS tick count at 0040:006C: a tick handler runs inside
// an interrupt and must not call DOS.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "dos/program.h"
#include "pc/machine.h"

namespace apps {

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    friend bool operator==(TimeOfDay, TimeOfDay) = default;
};

// The time `ticks` after midnight (the timer ticks 1193182 / 65536 times a
// second); a count past the day's last tick reads as 23:59:59.
TimeOfDay time_of_day(uint32_t ticks);
// "hh:mm:ss"
std::array<char, 8> format_time(TimeOfDay time);

constexpr int kClockWidth = 8;

// Writes `time` into row 0 of the active page, in its last eight columns,
// in text modes only; the attributes there stay as they are.
void show_time(pc::Memory& memory, TimeOfDay time);

class Clock : public dos::Program {
  public:
    dos::ProgramImage image() const override { return {0x0040, 0x0800, 0x0600}; }
    int main(dos::Process& process) override;

  private:
    void tick(pc::Machine& machine);

    pc::FarPtr previous_;
    std::optional<TimeOfDay> shown_;
};

std::unique_ptr<dos::Program> make_clock();

}  // namespace apps
