#pragma once
// The keyboard and its controller as the BIOS sees them: set-1 scan codes
// (make, break = make | 0x80, E0 and E1 prefixes) arrive one byte at a time
// in port 0x60, each raising IRQ 1; the byte stays there until the
// acknowledge on port 0x61 bit 7, then the next one comes. A held key
// repeats its make code as a real keyboard's typematic does.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "pc/clock.h"
#include "pc/pic.h"
#include "pc/ports.h"

namespace pc {

constexpr uint16_t kKeyboardData = 0x60;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kPausePrefix = 0xE1;
constexpr Clocks kTypematicDelay = 10 * kClocksPerTick;
constexpr Clocks kTypematicPeriod = 2 * kClocksPerTick;

// One physical key: its make code and whether it sends the E0 prefix.
// Pause (E1 1D 45 E1 9D C5) is the one key with `pause` set.
struct KeyCode {
    uint8_t scan = 0;
    bool extended = false;
    bool pause = false;
    friend bool operator==(KeyCode, KeyCode) = default;
};

class KeyboardController : public PortDevice, public TimeListener {
public:
    KeyboardController(Pic& pic, Clock& clock) : pic_(pic), clock_(clock) {}
    void attach(Ports& ports) { ports.map(kKeyboardData, kKeyboardData, *this); }

    // The key goes down: its make code now; while held, repeats.
    void press(KeyCode key);
    // The key comes up: its break code; repeating stops.
    void release(KeyCode key);
    // Raw bytes, as a keyboard would send them.
    void send(const std::vector<uint8_t>& bytes);

    // Port 0x61 bit 7 rose: the byte in port 0x60 has been taken.
    void acknowledge();

    bool idle() const { return !latched_ && queue_.empty(); }
    bool holding() const { return held_.has_value(); }

    uint8_t in(uint16_t port) override;
    void out(uint16_t, uint8_t) override {}
    void advance_to(Clocks now) override;
    Clocks next_event() const override { return held_ ? next_repeat_ : kNever; }

private:
    void queue_make(KeyCode key);
    void latch_next();

    Pic& pic_;
    Clock& clock_;
    std::deque<uint8_t> queue_;
    uint8_t data_ = 0;
    bool latched_ = false;
    std::optional<KeyCode> held_;
    Clocks next_repeat_ = 0;
};

}  // namespace pc
