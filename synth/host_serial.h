#pragma once
// A real synthesizer on a host serial port, in place of the model: every
// byte the PC sends goes out on the host's line unchanged, and every byte
// the synthesizer sends back (its XOFF and XON) arrives in the virtual
// UART, one a character time as on a wire. The host line is raw, with no
// flow control of its own, so XOFF and XON reach the PC's program; its
// settings as found come back when the line is closed. Bytes
// the host line cannot take yet wait in order; none is dropped. Of what the
// device sends, only a few characters are taken from the host line ahead of
// the wire's pace: a device that floods the line waits in the host's own
// buffers, not in ours.
//
// When the device goes away (hang-up, or a read or write fails), the line
// stops: what waits for it is dropped and so is what the PC sends after,
// a PC held by the device's XOFF is let go, and the failure is told once.
// The sinks go on hearing what the PC sends.
//
// The bytes sent are also parsed as the protocol, so sinks (the caption
// line) hear the utterances the real synthesizer speaks.
//
// Registered in the UART and the clock: it must outlive the machine's run.

#include <termios.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/host_wake.h"
#include "pc/uart.h"
#include "synth/parser.h"
#include "synth/sink.h"

namespace synth {

constexpr uint32_t kDefaultSerialBaud = 9600;

struct SerialDevice {
    std::string path;
    uint32_t baud = kDefaultSerialBaud;
};
// "DEVICE" or "DEVICE,BAUD".
std::optional<SerialDevice> parse_serial_device(const std::string& text, std::string& error);

class HostSerialLine : public pc::SerialPeer, public pc::TimeListener, public pc::HostWaker {
  public:
    // Opens and sets up the device; nothing, and `error` says why, when it
    // cannot be opened, is not a serial line, or cannot take the speed.
    static std::unique_ptr<HostSerialLine> open(pc::Uart& uart, pc::Clock& clock,
                                                const SerialDevice& device, std::string& error);
    ~HostSerialLine() override;
    HostSerialLine(const HostSerialLine&) = delete;
    HostSerialLine& operator=(const HostSerialLine&) = delete;

    void add_sink(Sink& sink) { sinks_.push_back(&sink); }
    // Called once, with failure(), when the line stops working.
    void on_failure(std::function<void(const std::string&)> told) { on_failure_ = std::move(told); }
    // A word of the host's own (a confirmation) for the synthesizer to
    // speak: sent as an utterance of its own between two of the PC's, at
    // once when the PC is between them, never inside one, and not while
    // the synthesizer holds the PC with XOFF. It is not heard by the
    // sinks: the host shows its words itself.
    void say(std::string_view text);

    void receive(uint8_t byte) override;
    void advance_to(pc::Clocks now) override;
    pc::Clocks next_event() const override { return incoming_.empty() ? pc::kNever : next_delivery_; }
    // A host that sleeps wakes for the synthesizer's bytes, and soon again
    // while bytes wait for the line.
    void add_wakes(pc::HostWake& wake) const override;

    // Bytes handed to the host line, and those still waiting for it.
    uint64_t bytes_written() const { return bytes_written_; }
    std::size_t waiting() const { return outgoing_.size(); }
    // Bytes taken from the host line that the wire has yet to bring.
    std::size_t arriving() const { return incoming_.size(); }
    // Whether the last of XOFF and XON handed to the PC was XOFF.
    bool holds_the_pc() const { return pc_held_; }
    // Why the line stopped working, once it has (the device went away).
    const std::string& failure() const { return failure_; }

  private:
    HostSerialLine(pc::Uart& uart, pc::Clock& clock, int fd, const termios& before);
    void write_waiting();
    void read_incoming();
    void fail(const std::string& why);
    void deliver_due(pc::Clocks now);
    void send_host_words();
    pc::Clocks character_time() const;

    pc::Uart& uart_;
    pc::Clock& clock_;
    int fd_;
    termios before_;  // the line's settings as found, put back at the end
    std::deque<uint8_t> outgoing_;
    std::deque<uint8_t> incoming_;
    pc::Clocks next_delivery_ = 0;
    uint64_t bytes_written_ = 0;
    bool pc_held_ = false;  // the last of XOFF and XON handed to the PC was XOFF
    std::string failure_;
    std::function<void(const std::string&)> on_failure_;
    Parser parser_;
    std::vector<Sink*> sinks_;
    // The host's words waiting for a gap between the PC's utterances.
    std::string host_words_;
    // The PC's last byte ended an utterance, a silence or a group of
    // commands (a carriage return), or it has sent none.
    bool at_boundary_ = true;
};

}  // namespace synth
