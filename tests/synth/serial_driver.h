#pragma once
// The PC's end of the line, as a DOS program polling the UART would drive
// it: 9600 baud, 8 data bits, no parity, one stop bit; it waits at idle
// points for the transmitter, and holds while the far end has sent XOFF.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "synth/protocol.h"

namespace synth::testing {

class SerialDriver {
public:
    SerialDriver(pc::Machine& machine, int com_number)
        : machine_(machine), base_(machine.com(com_number).base()) {
        out(pc::uart::kLineControl, pc::uart::kLcrDlab);
        out(pc::uart::kData, 12);  // divisor 12: 9600 baud
        out(pc::uart::kInterruptEnable, 0);
        out(pc::uart::kLineControl, 0x03);  // 8 N 1
        out(pc::uart::kModemControl, pc::uart::kMcrDtr | pc::uart::kMcrRts | pc::uart::kMcrOut2);
    }

    // Takes a byte the far end sent, if one is waiting.
    void poll() {
        uint8_t status = in(pc::uart::kLineStatus);
        if (status & pc::uart::kLsrOverrun) ++overruns_;
        if (!(status & pc::uart::kLsrDataReady)) return;
        uint8_t byte = in(pc::uart::kData);
        replies_.push_back(byte);
        reply_times_.push_back(machine_.now());
        if (byte == kXoff) held_ = true;
        if (byte == kXon) held_ = false;
    }

    // Writes each byte once the transmitter has room and, unless told to
    // ignore it, once no XOFF is in force.
    void send(std::string_view bytes, bool obey_xoff = true) {
        for (char c : bytes) {
            wait_for([&] {
                poll();
                return !(obey_xoff && held_) && (in(pc::uart::kLineStatus) & pc::uart::kLsrThrEmpty);
            });
            out(pc::uart::kData, static_cast<uint8_t>(c));
        }
    }

    // Idles, polling, until `done` holds.
    template <typename Condition>
    void wait_for(Condition done) {
        for (long quanta = 0; !done(); ++quanta) {
            if (quanta > kPatience) throw std::runtime_error("the line is stuck");
            machine_.idle();
            if (each_quantum) each_quantum();
        }
    }

    // Idles, polling, until the last byte is out of the shift register.
    void flush() {
        wait_for([&] {
            poll();
            return (in(pc::uart::kLineStatus) & pc::uart::kLsrTransmitterEmpty) != 0;
        });
    }

    // Called after every quantum of waiting, to watch the far end.
    std::function<void()> each_quantum;

    bool held() const { return held_; }
    const std::vector<uint8_t>& replies() const { return replies_; }
    // When each reply was read.
    const std::vector<pc::Clocks>& reply_times() const { return reply_times_; }
    int overruns() const { return overruns_; }

private:
    static constexpr long kPatience = 256L * 18 * 600;  // ten minutes of virtual time

    uint8_t in(uint16_t reg) { return machine_.ports.in(static_cast<uint16_t>(base_ + reg)); }
    void out(uint16_t reg, uint8_t value) { machine_.ports.out(static_cast<uint16_t>(base_ + reg), value); }

    pc::Machine& machine_;
    uint16_t base_;
    bool held_ = false;
    std::vector<uint8_t> replies_;
    std::vector<pc::Clocks> reply_times_;
    int overruns_ = 0;
};

}  // namespace synth::testing
