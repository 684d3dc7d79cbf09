#pragma once
// The 8253 programmable interval timer. Channel 0 drives IRQ 0 (18.2 Hz with
// the BIOS's divisor of 65536); channel 2 drives the speaker as a square wave.

#include <cstdint>
#include <functional>

#include "pc/clock.h"
#include "pc/pic.h"
#include "pc/ports.h"

namespace pc {

constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kPitChannel2 = 0x42;
constexpr uint16_t kPitControl = 0x43;
constexpr uint8_t kPitSquareWaveChannel2 = 0xB6;  // channel 2, low then high byte, mode 3

class Pit : public PortDevice, public TimeListener {
public:
    explicit Pit(Pic& pic) : pic_(pic) {}
    void attach(Ports& ports) { ports.map(kPitChannel0, kPitControl, *this); }

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;
    void advance_to(Clocks now) override;
    Clocks next_event() const override { return next_irq0_; }

    // The channel 2 divisor last loaded (0 means 65536).
    uint32_t channel2_divisor() const { return channel2_.divisor == 0 ? 0x10000 : channel2_.divisor; }
    // Called whenever channel 2 is given a new divisor.
    void on_channel2_change(std::function<void()> hook) { channel2_changed_ = std::move(hook); }

private:
    struct Channel {
        uint16_t divisor = 0;
        uint8_t access = 3;        // 1 low byte, 2 high byte, 3 low then high
        bool low_written = false;  // in access mode 3, the low byte came
        uint16_t latch = 0;
        bool latched = false;
        bool read_high = false;
    };
    void load(int number, uint8_t value);
    uint16_t count_of(int number) const;
    Clocks period0() const { return channels_[0].divisor == 0 ? 0x10000 : channels_[0].divisor; }

    Pic& pic_;
    Channel channels_[3];
    Channel& channel2_ = channels_[2];
    Clocks now_ = 0;
    Clocks next_irq0_ = 0x10000;
    std::function<void()> channel2_changed_;
};

}  // namespace pc
