/*
 * Carries bytes between port registers and a peer at the pace the divisor sets. A byte written to
 * the data port enters the shifter, or waits in thr_ while the shifter is busy; advance_to
 * finishes characters as time passes, refills the shifter and hands each sent byte to the peer.
 * deliver brings bytes the other way into rbr_. Both paths end in update_irq, which derives the
 * interrupt level from the status and enable bits and reports changes to the interrupt controller.
 */
#include "pc/uart.h"

#include <cstdio>

namespace pc {

namespace {
constexpr uint8_t kIirNone = 0x01;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirReceived = 0x04;
constexpr uint8_t kIirThrEmpty = 0x02;
constexpr uint8_t kIirModemStatus = 0x00;
// CTS, DSR and DCD: the device on the line is always there and ready.
constexpr uint8_t kModemStatusReady = 0xB0;
constexpr int kBitsPerCharacter = 10;
}  // namespace

std::string to_string(const LineSettings& line) {
    char text[40];
    std::snprintf(text, sizeof text, "%u %c %d %d", line.baud, line.parity, line.data_bits, line.stop_bits);
    return text;
}

LineSettings Uart::line() const {
    // Indexed by LCR bits 3 to 5: bit 3 enables parity, bit 4 selects even and bit 5 makes it
    // stick. Index 1 is odd, 3 even, 5 mark and 7 space; without bit 3 there is none.
    static constexpr char kParity[8] = {'N', 'O', 'N', 'E', 'N', 'M', 'N', 'S'};
    LineSettings line;
    // Divisor 12 gives 115200 / 12 = 9600. A zero divisor shows as 0 baud here, while
    // character_time counts it as 65536.
    line.baud = divisor_ == 0 ? 0 : kUartClock / divisor_;
    line.data_bits = 5 + (lcr_ & 0x03);
    line.stop_bits = (lcr_ & 0x04) ? 2 : 1;
    line.parity = kParity[(lcr_ >> 3) & 0x07];
    return line;
}

Clocks Uart::character_time() const {
    uint32_t divisor = divisor_ == 0 ? 0x10000 : divisor_;
    // One bit lasts divisor / 115200 s; the PIT clock runs at 1193182 Hz.
    Clocks time = Clocks{kPitHz} * divisor * kBitsPerCharacter / (Clocks{kUartClock} * speedup_);
    // Divisor 12 at speedup 1 gives 1193182 * 12 * 10 / 115200, or 1242 whole clocks. Divisor 1 at
    // speedup 1024 is under one clock, so it is raised to 1.
    return time == 0 ? 1 : time;
}

void Uart::start_shifting(uint8_t byte) {
    shifting_ = byte;
    shift_done_ = clock_.now() + character_time();
}

void Uart::advance_to(Clocks now) {
    while (shifting_ && now >= shift_done_) {
        uint8_t byte = *shifting_;
        shifting_.reset();
        ++bytes_sent_;
        last_sent_ = shift_done_;
        Clocks done = shift_done_;
        if (thr_) {
            shifting_ = *thr_;
            // The waiting byte starts when the previous one ended, not at now, so a late call
            // keeps the line's spacing and may finish both bytes.
            shift_done_ = done + character_time();
            thr_.reset();
            thr_empty_pending_ = true;
        }
        if (peer_) peer_->receive(byte);
    }
    lsr_ = static_cast<uint8_t>((lsr_ & ~(uart::kLsrThrEmpty | uart::kLsrTransmitterEmpty)) |
                                (thr_ ? 0 : uart::kLsrThrEmpty) |
                                (thr_ || shifting_ ? 0 : uart::kLsrTransmitterEmpty));
    update_irq();
}

void Uart::deliver(uint8_t byte) {
    if (lsr_ & uart::kLsrDataReady) lsr_ |= uart::kLsrOverrun;
    rbr_ = byte;
    lsr_ |= uart::kLsrDataReady;
    update_irq();
}

std::optional<uint8_t> Uart::pending_interrupt() const {
    // The order of the tests is the chip's priority: an overrun hides a received byte, which in
    // turn hides an empty THR.
    if ((ier_ & uart::kIerLineStatus) && (lsr_ & uart::kLsrOverrun)) return kIirLineStatus;
    if ((ier_ & uart::kIerReceived) && (lsr_ & uart::kLsrDataReady)) return kIirReceived;
    if ((ier_ & uart::kIerThrEmpty) && thr_empty_pending_) return kIirThrEmpty;
    return std::nullopt;
}

void Uart::update_irq() {
    // OUT2 gates the UART's output onto the line, which another port may
    // share: the line is driven only when this port's own level changes.
    bool level = (mcr_ & uart::kMcrOut2) && pending_interrupt().has_value();
    if (level == driving_) return;
    driving_ = level;
    pic_.set_line(irq_, level);
}

uint8_t Uart::in(uint16_t port) {
    uint8_t value = 0xFF;
    switch (port - base_) {
        case uart::kData:
            if (lcr_ & uart::kLcrDlab) return static_cast<uint8_t>(divisor_);
            value = rbr_;
            lsr_ &= static_cast<uint8_t>(~uart::kLsrDataReady);
            break;
        case uart::kInterruptEnable:
            return (lcr_ & uart::kLcrDlab) ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
        case uart::kInterruptId: {
            std::optional<uint8_t> pending = pending_interrupt();
            value = pending.value_or(kIirNone);
            // Reading IIR clears the THRE interrupt only when that is the cause it reports; one
            // hidden behind a higher cause stays pending.
            if (pending == kIirThrEmpty) thr_empty_pending_ = false;
            break;
        }
        case uart::kLineControl: return lcr_;
        case uart::kModemControl: return mcr_;
        case uart::kLineStatus:
            value = lsr_;
            // The caller still gets the overrun bit, since value was copied first; the read then
            // clears it and its interrupt.
            lsr_ &= static_cast<uint8_t>(~uart::kLsrOverrun);
            break;
        case uart::kModemStatus: return peer_ ? kModemStatusReady : 0;
        case uart::kScratch: return scratch_;
    }
    update_irq();
    return value;
}

void Uart::out(uint16_t port, uint8_t value) {
    switch (port - base_) {
        case uart::kData:
            if (lcr_ & uart::kLcrDlab) {
                // A new divisor affects characters started later; the one in the shifter keeps the
                // end time it was given.
                divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
                return;
            }
            thr_empty_pending_ = false;
            if (!shifting_) {
                start_shifting(value);
                // An idle shifter takes the byte at once and leaves thr_ empty, so the THRE
                // interrupt is due again without waiting for the line.
                thr_empty_pending_ = true;
            } else if (!thr_) {
                thr_ = value;
            } else {
                thr_ = value;  // written while full: the byte it held is lost, as on the chip
            }
            // Recomputes the status bits and the IRQ for the byte just stored, and finishes any
            // character already due.
            advance_to(clock_.now());
            return;
        case uart::kInterruptEnable:
            if (lcr_ & uart::kLcrDlab) {
                divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
                return;
            }
            // Enabling the THRE interrupt with THR empty raises it at once.
            if ((value & uart::kIerThrEmpty) && !(ier_ & uart::kIerThrEmpty) && !thr_)
                thr_empty_pending_ = true;
            ier_ = value & 0x0F;
            break;
        case uart::kLineControl: lcr_ = value; break;
        // Changing OUT2 can raise or drop the IRQ line in the update below, because it gates an
        // interrupt that is already pending.
        case uart::kModemControl: mcr_ = value & 0x1F; break;
        case uart::kScratch: scratch_ = value; break;
        default: return;
    }
    update_irq();
}

}  // namespace pc
