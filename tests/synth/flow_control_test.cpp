// The synthesizer on a UART of the virtual PC, driven through the UART's
// registers: bytes take their time on the line, XOFF and XON come back
// through the receiver.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "serial_driver.h"
#include "synth/protocol.h"
#include "synth/synthesizer.h"

namespace synth {
namespace {

using testing::SerialDriver;

const std::string kVoiceGroup = "\x05" "E\x05" "12V\x05" "24P\r";
const std::string kSilenceSequence = std::string("\x18").append(37, ' ').append("\r");

std::string as_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> texts(const Synthesizer& synth) {
    std::vector<std::string> out;
    for (const Utterance& u : synth.utterances().pending()) out.push_back(u.text);
    return out;
}

class OnEitherPort : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Com, OnEitherPort, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "COM" + std::to_string(info.param); });

TEST_P(OnEitherPort, SenderThatObeysXoffLosesNothing) {
    pc::Machine machine;
    Synthesizer synth(machine, GetParam());
    SerialDriver line(machine, GetParam());
    std::size_t peak = 0;
    line.each_quantum = [&] { peak = std::max(peak, synth.buffered()); };

    std::vector<std::string> lines;
    std::string stream = kVoiceGroup;
    for (int i = 0; i < 40; ++i) {
        lines.push_back("line " + std::to_string(i) + " of a screen read aloud from top to bottom ");
        stream += lines.back() + "\r";
    }
    line.send(stream);
    line.flush();
    line.wait_for([&] {
        line.poll();
        return synth.buffered() == 0;
    });

    EXPECT_EQ(as_text(synth.received().pending()), stream);
    EXPECT_EQ(synth.bytes_lost(), 0u);
    EXPECT_EQ(line.overruns(), 0);
    EXPECT_GE(peak, synth.xoff_level()) << "the sender never had to wait";
    // Past XOFF, only what the UART already held (its holding and shift
    // registers) comes in.
    EXPECT_LE(peak, synth.xoff_level() + 2);
    // XOFF and XON take turns, and the last word is XON.
    ASSERT_GE(line.replies().size(), 4u);
    for (std::size_t i = 0; i < line.replies().size(); ++i)
        EXPECT_EQ(line.replies()[i], i % 2 == 0 ? kXoff : kXon) << "reply " << i;
    EXPECT_EQ(line.replies().size() % 2, 0u);
    EXPECT_FALSE(synth.holding());

    EXPECT_EQ(texts(synth), lines);
    for (const Utterance& u : synth.utterances().pending())
        EXPECT_EQ(u.voice, (Voice{12, 24, Command{'E', std::nullopt}})) << u.text;
}

TEST_P(OnEitherPort, SynthesizerHearsOnlyItsOwnPort) {
    pc::Machine machine;
    Synthesizer synth(machine, GetParam());
    SerialDriver other(machine, GetParam() == 1 ? 2 : 1);
    other.send("not for the synthesizer\r");
    other.flush();
    EXPECT_EQ(synth.bytes_received(), 0u);
}

// What the controller sends without a look at XOFF, at most: the silence
// sequence, a voice's three commands and a fixed message of a line's length.
const std::string kLongestUnheldBurst = [] {
    std::string burst = kSilenceSequence;
    burst.append("\x05" "C\x05" "15V\x05" "45P\r");
    burst.append(76, 'm');
    burst.append("\r");
    return burst;
}();

TEST(FlowControl, BurstSentWithoutWaitingAfterXoffIsKeptInTheReserve) {
    // Small buffers as scenarios set them, the default, and one a byte long.
    for (std::size_t size : {32u, 40u, 256u, 1u}) {
        pc::Machine machine;
        Synthesizer synth(machine, 1, {.buffer_size = size});
        SerialDriver line(machine, 1);
        // Text until the synthesizer asks the sender to wait.
        for (int sent = 0; !line.held(); ++sent) {
            ASSERT_LT(sent, 1000) << size;
            line.send("f", /*obey_xoff=*/false);
            line.poll();
        }
        line.send(kLongestUnheldBurst, /*obey_xoff=*/false);
        line.flush();
        EXPECT_EQ(synth.bytes_lost(), 0u) << size;
        ASSERT_EQ(texts(synth).size(), 1u) << size;
        EXPECT_EQ(texts(synth)[0], std::string(76, 'm')) << size;
    }
}

TEST(FlowControl, SenderThatIgnoresXoffOverrunsTheBuffer) {
    pc::Machine machine;
    Synthesizer synth(machine, 1, {.buffer_size = 32});
    SerialDriver line(machine, 1);
    const std::string stream = std::string(32 + kSynthesizerReserve + 100, 'x') + "\r";
    line.send(stream, /*obey_xoff=*/false);
    line.flush();

    ASSERT_FALSE(line.replies().empty());
    EXPECT_EQ(line.replies()[0], kXoff);
    EXPECT_GT(synth.bytes_lost(), 0u);
    EXPECT_LE(synth.buffered(), synth.capacity());
    EXPECT_EQ(as_text(synth.received().pending()), stream);

    line.wait_for([&] {
        line.poll();
        return !line.held();
    });
    EXPECT_LT(synth.buffered(), synth.xon_level());
}

// A record of the synthesizer's state at each silence.
class SilenceWatch : public Sink {
public:
    explicit SilenceWatch(const Synthesizer& synth) : synth_(synth) {}
    void utterance(const Utterance&) override {}
    void silence(const Silence& silence) override {
        times.push_back(silence.time);
        buffered.push_back(synth_.buffered());
    }
    std::vector<pc::Clocks> times;
    std::vector<std::size_t> buffered;

private:
    const Synthesizer& synth_;
};

TEST(FlowControl, CtrlXWhileHeldCutsTheBufferedTextAndReleasesTheSender) {
    pc::Machine machine;
    Synthesizer synth(machine, 1, {.buffer_size = 64});
    SilenceWatch watch(synth);
    synth.add_sink(watch);
    SerialDriver line(machine, 1);

    // Text without an end, until the synthesizer asks the sender to wait.
    const std::string text = std::string(200, 'w');
    std::size_t sent = 0;
    for (; sent < text.size(); ++sent) {
        line.poll();
        if (line.held()) break;
        line.send(text.substr(sent, 1), /*obey_xoff=*/false);
    }
    ASSERT_TRUE(line.held());
    ASSERT_LT(sent, text.size());

    // Silencing does not wait for XON.
    line.send(kSilenceSequence, /*obey_xoff=*/false);
    line.flush();
    line.send("next\r");
    line.flush();

    ASSERT_EQ(watch.times.size(), 1u);
    EXPECT_EQ(watch.buffered[0], 0u);
    ASSERT_EQ(line.replies(), (std::vector<uint8_t>{kXoff, kXon}));
    // XON follows the Ctrl-X at once, long before the buffer could have
    // drained by speaking.
    EXPECT_GE(line.reply_times()[1], watch.times[0]);
    EXPECT_LT(line.reply_times()[1] - watch.times[0], SynthesizerOptions{}.byte_time);
    EXPECT_EQ(texts(synth), std::vector<std::string>{"next"});
    EXPECT_EQ(synth.bytes_lost(), 0u);
}

TEST(FaultyUnit, NeverXonHoldsTheSenderForGoodWhileItsBufferDrains) {
    pc::Machine machine;
    Synthesizer synth(machine, 1, {.buffer_size = 32, .fault = SynthesizerFault::kNeverXon});
    SerialDriver line(machine, 1);
    for (int sent = 0; !line.held(); ++sent) {
        ASSERT_LT(sent, 1000);
        line.send("x", /*obey_xoff=*/false);
        line.poll();
    }
    line.send(kSilenceSequence, /*obey_xoff=*/false);
    line.flush();
    const pc::Clocks until = machine.now() + 20 * pc::kClocksPerTick;
    line.wait_for([&] {
        line.poll();
        return machine.now() >= until;
    });
    EXPECT_EQ(synth.buffered(), 0u);
    EXPECT_TRUE(line.held());
    // The silence's blanks fill it again: XOFF once more, XON never.
    ASSERT_FALSE(line.replies().empty());
    for (uint8_t reply : line.replies()) EXPECT_EQ(reply, kXoff);
}

TEST(FaultyUnit, FloodSendsNoiseEveryCharacterTimeAndXoffStillGetsThrough) {
    pc::Machine machine;
    Synthesizer synth(machine, 1, {.buffer_size = 32, .fault = SynthesizerFault::kFlood});
    SerialDriver line(machine, 1);
    std::string stream;
    for (int i = 0; i < 10; ++i) stream += "line " + std::to_string(i) + " of a flooded screen\r";
    const pc::Clocks start = machine.now();
    line.send(stream);
    line.flush();
    line.wait_for([&] {
        line.poll();
        return synth.buffered() == 0 && !line.held();
    });
    // Ten bits at 9600 baud a character.
    const uint64_t characters = (machine.now() - start) * 960 / pc::kPitHz;
    EXPECT_GE(synth.noise_sent(), characters * 9 / 10);
    EXPECT_LE(synth.noise_sent(), characters * 11 / 10 + 2);
    const std::vector<uint8_t>& replies = line.replies();
    EXPECT_NE(std::find(replies.begin(), replies.end(), kXoff), replies.end());
    EXPECT_EQ(synth.bytes_lost(), 0u);
    EXPECT_EQ(as_text(synth.received().pending()), stream);
}

TEST(FlowControl, LastReceivedIsWhenTheByteHasCrossedTheLine) {
    pc::Machine machine;
    Synthesizer synth(machine, 1);
    SerialDriver line(machine, 1);
    // Ten bits at 9600 baud, in PIT clocks.
    const pc::Clocks character = pc::Clocks{pc::kPitHz} * 12 * 10 / pc::kUartClock;
    machine.idle();
    const pc::Clocks written = machine.now();
    line.send("a");
    line.wait_for([&] { return synth.bytes_received() == 1; });
    ASSERT_TRUE(synth.last_received().has_value());
    EXPECT_GE(*synth.last_received(), written + character);
    EXPECT_LT(*synth.last_received(), written + character + pc::Machine::kIdleQuantum);
}

}  // namespace
}  // namespace synth
