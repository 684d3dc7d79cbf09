/*
 * Keeps three counter channels behind four ports and pulses IRQ 0 whenever channel 0's period runs
 * out. Control words select how bytes pass to and from a channel, and load assembles them into its
 * 16-bit divisor. A completed divisor restarts channel 0's period or calls the channel 2 hook.
 */
#include "pc/pit.h"

namespace pc {

void Pit::advance_to(Clocks now) {
    now_ = now;
    // A jump over several periods pulses once for each. Adding the period to the due time, not to
    // now_, keeps late calls from shifting the rate.
    while (next_irq0_ <= now_) {
        pic_.pulse(0);
        next_irq0_ += period0();
    }
}

uint16_t Pit::count_of(int number) const {
    // Channels count down from their divisor; only channel 0's phase is kept.
    if (number != 0) return channels_[number].divisor;
    // The clocks left until the next IRQ 0 are the count; a full 65536 becomes 0 in 16 bits.
    return static_cast<uint16_t>(next_irq0_ - now_);
}

uint8_t Pit::in(uint16_t port) {
    if (port == kPitControl) return 0xFF;
    Channel& channel = channels_[port - kPitChannel0];
    uint16_t value = channel.latched ? channel.latch : count_of(port - kPitChannel0);
    uint8_t byte;
    if (channel.access == 1) {
        byte = static_cast<uint8_t>(value);
        channel.latched = false;
    } else if (channel.access == 2) {
        byte = static_cast<uint8_t>(value >> 8);
        channel.latched = false;
    } else {
        byte = static_cast<uint8_t>(channel.read_high ? value >> 8 : value);
        // The latch is released only after the high byte, so both halves come from the same count.
        if (channel.read_high) channel.latched = false;
        channel.read_high = !channel.read_high;
    }
    return byte;
}

void Pit::out(uint16_t port, uint8_t value) {
    if (port != kPitControl) {
        load(port - kPitChannel0, value);
        return;
    }
    int number = value >> 6;
    if (number == 3) return;  // read-back does not exist on the 8253
    Channel& channel = channels_[number];
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
        channel.latch = count_of(number);
        channel.latched = true;
        channel.read_high = false;
        return;
    }
    channel.access = access;
    channel.low_written = false;
    channel.read_high = false;
}

void Pit::load(int number, uint8_t value) {
    Channel& channel = channels_[number];
    bool complete = true;
    if (channel.access == 1) {
        channel.divisor = static_cast<uint16_t>((channel.divisor & 0xFF00) | value);
    } else if (channel.access == 2) {
        channel.divisor = static_cast<uint16_t>((channel.divisor & 0x00FF) | (value << 8));
    } else if (!channel.low_written) {
        channel.divisor = static_cast<uint16_t>((channel.divisor & 0xFF00) | value);
        channel.low_written = true;
        // The first of two bytes changes only the low half; the restart and the hook wait for the
        // second. Writing 0x34 and then 0x12 loads 0x1234.
        complete = false;
    } else {
        channel.divisor = static_cast<uint16_t>((channel.divisor & 0x00FF) | (value << 8));
        channel.low_written = false;
    }
    if (!complete) return;
    if (number == 0) next_irq0_ = now_ + period0();
    if (number == 2 && channel2_changed_) channel2_changed_();
}

}  // namespace pc
