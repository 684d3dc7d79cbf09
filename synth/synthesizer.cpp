/*
 * Simulates the synthesizer's input buffer as a count and a finishing time, not as stored bytes.
 * Each arriving byte first drains what has finished by now, then takes a place and goes straight
 * to the parser, whose results reach the sinks and the logs without waiting for the buffer. The
 * clock drives the same draining through advance_to(), and next_event() tells it when flow control
 * or noise next needs attention. Both paths end in update_flow(), which needs an up-to-date count.
 */
#include "synth/synthesizer.h"

#include <algorithm>

#include "synth/protocol.h"

namespace synth {

// The minimums keep the arithmetic valid: byte_time_ is a divisor, and an XON level of 0 could
// never be undercut. A buffer size of 256 gives an XON level of 64; a size of 1 gives 1, so XON
// waits for an empty buffer.
Synthesizer::Synthesizer(pc::Uart& uart, pc::Clock& clock, SynthesizerOptions options)
    : uart_(uart),
      clock_(clock),
      byte_time_(std::max<pc::Clocks>(options.byte_time, 1)),
      xoff_level_(std::max<std::size_t>(options.buffer_size, 1)),
      capacity_(xoff_level_ + options.reserve),
      xon_level_(std::max<std::size_t>(xoff_level_ / 4, 1)),
      fault_(options.fault) {
    next_noise_ = clock_.now() + character_time();
    uart_.connect(this);
    clock_.add(*this);
}

void Synthesizer::receive(uint8_t byte) {
    pc::Clocks now = clock_.now();
    drain_to(now);
    received_.add(byte);
    ++bytes_received_;
    last_received_ = now;

    if (byte == kCtrlX) {
        // Silencing does not queue behind the text it silences.
        buffered_ = 0;
    } else if (buffered_ == capacity_) {
        // The byte is already logged and counted as received, but the parser never sees it. A lost
        // carriage return therefore leaves its text to run on into the next utterance.
        ++bytes_lost_;
        update_flow();
        return;
    } else {
        store(now);
    }
    act_on(parser_.feed(byte), now);
    update_flow();
}

void Synthesizer::advance_to(pc::Clocks now) {
    drain_to(now);
    update_flow();
    if (fault_ == SynthesizerFault::kFlood) send_noise_to(now);
}

pc::Clocks Synthesizer::next_event() const {
    if (fault_ == SynthesizerFault::kFlood) return next_noise_;
    if (!holding_ || buffered_ < xon_level_) return pc::kNever;
    // Counts the bytes that must finish to get below the XON level: with 10 buffered and a level
    // of 4 that is 7, leaving 3. The first is done at head_done_, the other 6 one byte time apart.
    std::size_t to_drain = buffered_ - xon_level_ + 1;
    return head_done_ + (to_drain - 1) * byte_time_;
}

void Synthesizer::forget() {
    received_.clear();
    utterances_.clear();
    silences_.clear();
    commands_.clear();
}

// Catches up in one step. With a byte time of 10, head_done_ 100 and 5 buffered, a call at 125
// finishes 25 / 10 + 1 = 3 bytes, leaves 2 and moves head_done_ to 130. The remainder is kept, so
// the pace does not depend on how often this is called.
void Synthesizer::drain_to(pc::Clocks now) {
    if (buffered_ == 0 || now < head_done_) return;
    pc::Clocks done = std::min<pc::Clocks>((now - head_done_) / byte_time_ + 1, buffered_);
    buffered_ -= static_cast<std::size_t>(done);
    head_done_ += done * byte_time_;
}

void Synthesizer::store(pc::Clocks now) {
    // head_done_ is stale once the buffer has been empty, so the pace restarts from this arrival.
    if (buffered_ == 0) head_done_ = now + byte_time_;
    ++buffered_;
}

void Synthesizer::act_on(Parser::Result result, pc::Clocks now) {
    switch (result.kind) {
        case Parser::Result::Kind::kNothing: return;
        case Parser::Result::Kind::kUtterance: {
            Utterance spoken{std::move(result.text), result.voice, now};
            // The sinks go first because the utterance is moved into the log afterwards.
            for (Sink* sink : sinks_) sink->utterance(spoken);
            utterances_.add(std::move(spoken));
            return;
        }
        case Parser::Result::Kind::kSilence: {
            Silence silence{now};
            for (Sink* sink : sinks_) sink->silence(silence);
            silences_.add(silence);
            return;
        }
        case Parser::Result::Kind::kCommand: commands_.add({result.command, now}); return;
    }
}

// The gap between the two levels prevents a signal for every byte near a single threshold.
// holding_ is cleared even when the fault withholds XON, so a refilled buffer sends XOFF again.
void Synthesizer::update_flow() {
    if (!holding_ && buffered_ >= xoff_level_) {
        holding_ = true;
        send_back(kXoff);
    } else if (holding_ && buffered_ < xon_level_) {
        holding_ = false;
        if (fault_ != SynthesizerFault::kNeverXon) send_back(kXon);
    }
}

void Synthesizer::send_back(uint8_t byte) {
    uart_.deliver(byte);
    // On the wire the noise makes way for it.
    if (fault_ == SynthesizerFault::kFlood)
        next_noise_ = std::max(next_noise_, clock_.now() + character_time());
}

void Synthesizer::send_noise_to(pc::Clocks now) {
    // Neither XOFF nor XON: whatever the line says, the noise does not.
    static constexpr uint8_t kNoise[] = {'n', 0x00, 0xFF, 'o', 0x1B, 0x0D, 0x80, 'z'};
    // Makes up every character time passed since the last call. The step is at least 1, so the
    // loop ends, and it is worked out anew each time, so a changed line speed takes effect.
    while (next_noise_ <= now) {
        uart_.deliver(kNoise[noise_sent_ % sizeof kNoise]);
        ++noise_sent_;
        next_noise_ += character_time();
    }
}

pc::Clocks Synthesizer::character_time() const {
    // The line's programmed speed, whatever the crystal: a fast line's
    // flood would only slow the machine down.
    constexpr pc::Clocks kBitsPerCharacter = 10;
    uint32_t baud = uart_.line().baud;
    // Zero would divide by zero below, so it counts as 9600, which makes a character last a 960th
    // of a second.
    if (baud == 0) baud = 9600;
    return std::max<pc::Clocks>(pc::kPitHz * kBitsPerCharacter / baud, 1);
}

}  // namespace synth
