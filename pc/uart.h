#pragma once
// The 8250 UART of a serial port. Bytes written to THR go out at the line's
// speed (ten bits a character) to the device on the other end of the line;
// bytes the device sends arrive in RBR and raise the port's IRQ when enabled
// (IER bit 0) and gated through OUT2 (MCR bit 3).

#include <cstdint>
#include <optional>
#include <string>

#include "pc/clock.h"
#include "pc/com_ports.h"
#include "pc/pic.h"
#include "pc/ports.h"

namespace pc {

constexpr uint32_t kUartClock = 115200;  // divisor latch input, in bits a second
// A card whose crystal runs this many times faster than the standard one:
// the PC's own synthesizer, on the board, needs no real wire's pace.
constexpr uint32_t kFastLineSpeedup = 1024;

namespace uart {
// Register offsets from the base port.
constexpr uint16_t kData = 0;  // RBR / THR; DLL with DLAB
constexpr uint16_t kInterruptEnable = 1;  // DLM with DLAB
constexpr uint16_t kInterruptId = 2;
constexpr uint16_t kLineControl = 3;
constexpr uint16_t kModemControl = 4;
constexpr uint16_t kLineStatus = 5;
constexpr uint16_t kModemStatus = 6;
constexpr uint16_t kScratch = 7;

constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrThrEmpty = 0x20;
constexpr uint8_t kLsrTransmitterEmpty = 0x40;
constexpr uint8_t kLcrDlab = 0x80;
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut2 = 0x08;
constexpr uint8_t kIerReceived = 0x01;
constexpr uint8_t kIerThrEmpty = 0x02;
constexpr uint8_t kIerLineStatus = 0x04;
constexpr uint8_t kIerModemStatus = 0x08;
}  // namespace uart

struct LineSettings {
    uint32_t baud = 0;
    char parity = 'N';  // N, O, E, M, S
    int data_bits = 8;
    int stop_bits = 1;
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};
std::string to_string(const LineSettings& line);  // "9600 N 8 1"

// The device at the far end of the line (a synthesizer).
class SerialPeer {
public:
    virtual ~SerialPeer() = default;
    // A byte the PC sent, after its time on the line.
    virtual void receive(uint8_t byte) = 0;
};

class Uart : public PortDevice, public TimeListener {
public:
    Uart(Pic& pic, Clock& clock, uint16_t base, int irq)
        : pic_(pic), clock_(clock), base_(base), irq_(irq) {}
    void attach(Ports& ports) { ports.map(base_, static_cast<uint16_t>(base_ + 7), *this); }

    void connect(SerialPeer* peer) { peer_ = peer; }
    // A byte from the device: into RBR (an unread byte is overrun).
    void deliver(uint8_t byte);

    // The line as the divisor and LCR set it, whatever the crystal.
    LineSettings line() const;
    // Characters take 1 / `speedup` of their time at the programmed speed
    // (at least one clock); 1 is the standard crystal.
    void set_speedup(uint32_t speedup) { speedup_ = speedup == 0 ? 1 : speedup; }
    uint32_t speedup() const { return speedup_; }
    uint16_t base() const { return base_; }
    int irq() const { return irq_; }
    // Bytes sent to the line so far, and when the last one went out.
    uint64_t bytes_sent() const { return bytes_sent_; }
    Clocks last_sent() const { return last_sent_; }

    uint8_t in(uint16_t port) override;
    void out(uint16_t port, uint8_t value) override;
    void advance_to(Clocks now) override;
    Clocks next_event() const override { return shifting_ ? shift_done_ : kNever; }

private:
    Clocks character_time() const;
    void start_shifting(uint8_t byte);
    void update_irq();
    std::optional<uint8_t> pending_interrupt() const;  // IIR code

    Pic& pic_;
    Clock& clock_;
    uint16_t base_;
    int irq_;
    SerialPeer* peer_ = nullptr;

    uint8_t rbr_ = 0;
    uint8_t ier_ = 0;
    uint8_t lcr_ = 0x03;
    uint8_t mcr_ = 0;
    uint8_t lsr_ = uart::kLsrThrEmpty | uart::kLsrTransmitterEmpty;
    uint8_t scratch_ = 0;
    uint16_t divisor_ = 12;  // 9600 baud
    uint32_t speedup_ = 1;
    std::optional<uint8_t> thr_;
    std::optional<uint8_t> shifting_;
    Clocks shift_done_ = 0;
    bool thr_empty_pending_ = false;  // THRE interrupt not yet cleared by reading IIR
    bool driving_ = false;            // the level this port puts on its IRQ line
    uint64_t bytes_sent_ = 0;
    Clocks last_sent_ = 0;
};

}  // namespace pc
