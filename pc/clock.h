#pragma once
// Virtual time, counted in cycles of the PIT's 1.193182 MHz input clock.
// It moves only at idle points, so a run is the same every time.

#include <cstdint>
#include <vector>

namespace pc {

using Clocks = uint64_t;

constexpr uint32_t kPitHz = 1193182;
constexpr Clocks kClocksPerTick = 65536;  // one BIOS tick, about 18.2 a second

// The time of an event that is not coming.
constexpr Clocks kNever = ~Clocks{0};

constexpr double to_ticks(Clocks clocks) { return static_cast<double>(clocks) / kClocksPerTick; }

// A device whose state depends on time (the PIT, the keyboard's typematic
// repeat, a UART shifting bits, the synthesizer speaking).
class TimeListener {
public:
    virtual ~TimeListener() = default;
    virtual void advance_to(Clocks now) = 0;
    // When the device next changes by itself (an interrupt, a byte done,
    // an answer sent), so that time can move straight there; kNever when
    // it waits for the PC or the outside world.
    virtual Clocks next_event() const { return kNever; }
};

class Clock {
public:
    Clocks now() const { return now_; }
    void add(TimeListener& listener) { listeners_.push_back(&listener); }
    void advance(Clocks by) { advance_to(now_ + by); }
    void advance_to(Clocks time);
    // The earliest of the devices' next events.
    Clocks next_event() const;

private:
    Clocks now_ = 0;
    std::vector<TimeListener*> listeners_;
};

}  // namespace pc
