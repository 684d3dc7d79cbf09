#pragma once
// The speech synthesizer at the far end of a serial line. It parses what the
// PC sends as it arrives, and speaks an utterance when its carriage return
// comes in. Every byte but Ctrl-X also takes a place in a bounded input
// buffer that empties at a steady pace; XOFF goes back to the PC once the
// buffer holds its XOFF level and XON once it has drained, as a real unit's
// does. Past the XOFF level a real unit keeps room in reserve for what the
// PC sends before it looks for XOFF again: the controller's fixed messages,
// key names, voice commands and silencing go out without waiting for XON.
//
// The synthesizer keeps a pointer registered in the UART and the clock, so
// it must not be destroyed while the machine still runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "synth/log.h"
#include "synth/parser.h"
#include "synth/sink.h"

namespace synth {

inline constexpr std::size_t kSynthesizerReserve = 128;

// A unit with something wrong on its side of the line, for tests of the
// PC's side.
enum class SynthesizerFault {
    kNone,
    // XOFF goes out as ever, XON never: the PC is asked to wait for good.
    kNeverXon,
    // A byte of noise comes back every character time at the line's speed,
    // without end, besides XOFF and XON.
    kFlood,
};

struct SynthesizerOptions {
    // Bytes buffered when XOFF goes out.
    std::size_t buffer_size = 256;
    // How long the synthesizer takes over one buffered byte. Eight a tick
    // (about 146 a second) is the pace of a unit that turns text into
    // phonemes well ahead of its voice: an ordinary line never waits for it,
    // a screenful at the line's 960 bytes a second makes it send XOFF.
    pc::Clocks byte_time = pc::kClocksPerTick / 8;
    // Places past the XOFF level before a byte is lost: the silence sequence, a
    // voice's commands and a fixed message of a line's length, all sent
    // without a look at XOFF.
    std::size_t reserve = kSynthesizerReserve;
    SynthesizerFault fault = SynthesizerFault::kNone;
};

struct ReceivedCommand {
    Command command;
    pc::Clocks time = 0;
    friend bool operator==(const ReceivedCommand&, const ReceivedCommand&) = default;
};

class Synthesizer : public pc::SerialPeer, public pc::TimeListener {
public:
    // Connects to the UART and registers with the clock.
    Synthesizer(pc::Uart& uart, pc::Clock& clock, SynthesizerOptions options = {});
    Synthesizer(pc::Machine& machine, int com_number, SynthesizerOptions options = {})
        : Synthesizer(machine.com(com_number), machine.clock, options) {}
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    // Sinks are told of every utterance and silence, in the order added.
    void add_sink(Sink& sink) { sinks_.push_back(&sink); }

    void receive(uint8_t byte) override;
    void advance_to(pc::Clocks now) override;
    // While XOFF holds the PC: when XON goes out; in a flood, the next
    // byte of noise.
    pc::Clocks next_event() const override;

    // What the checker reads, each in arrival order. forget() empties them;
    // the buffer, the voice and the counters go on.
    Log<uint8_t>& received() { return received_; }
    Log<Utterance>& utterances() { return utterances_; }
    Log<Silence>& silences() { return silences_; }
    Log<ReceivedCommand>& commands() { return commands_; }
    const Log<uint8_t>& received() const { return received_; }
    const Log<Utterance>& utterances() const { return utterances_; }
    const Log<Silence>& silences() const { return silences_; }
    const Log<ReceivedCommand>& commands() const { return commands_; }
    void forget();

    // Every byte that ever arrived, and when the last one did.
    uint64_t bytes_received() const { return bytes_received_; }
    std::optional<pc::Clocks> last_received() const { return last_received_; }

    // The input buffer and its flow control: every place, the reserve
    // included.
    std::size_t capacity() const { return capacity_; }
    std::size_t buffered() const { return buffered_; }
    // True from XOFF to XON: the PC is asked to wait.
    bool holding() const { return holding_; }
    // XOFF goes out when the buffer holds this many bytes.
    std::size_t xoff_level() const { return xoff_level_; }
    // XON goes out when fewer than this many bytes are left.
    std::size_t xon_level() const { return xon_level_; }
    // Bytes that found the buffer full and were never spoken.
    uint64_t bytes_lost() const { return bytes_lost_; }
    // Bytes of noise sent back in a flood.
    uint64_t noise_sent() const { return noise_sent_; }

    const Voice& voice() const { return parser_.voice(); }
    const std::optional<Command>& mode() const { return parser_.mode(); }

private:
    void drain_to(pc::Clocks now);
    void store(pc::Clocks now);
    void act_on(Parser::Result result, pc::Clocks now);
    void update_flow();
    void send_back(uint8_t byte);
    void send_noise_to(pc::Clocks now);
    pc::Clocks character_time() const;

    pc::Uart& uart_;
    pc::Clock& clock_;
    pc::Clocks byte_time_;
    std::size_t xoff_level_;
    std::size_t capacity_;
    std::size_t xon_level_;
    SynthesizerFault fault_;

    Parser parser_;
    std::size_t buffered_ = 0;
    pc::Clocks head_done_ = 0;  // when the byte at the head of the buffer is done
    bool holding_ = false;
    uint64_t bytes_lost_ = 0;
    uint64_t bytes_received_ = 0;
    uint64_t noise_sent_ = 0;
    pc::Clocks next_noise_ = 0;
    std::optional<pc::Clocks> last_received_;

    std::vector<Sink*> sinks_;
    Log<uint8_t> received_;
    Log<Utterance> utterances_;
    Log<Silence> silences_;
    Log<ReceivedCommand> commands_;
};

}  // namespace synth
