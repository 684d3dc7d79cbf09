/*
 * Feeds bytes to a synthesizer on a simulated machine and checks its buffer, its flow control and
 * its records. A byte takes two paths: it occupies the buffer until the clock has moved far enough
 * to speak it, and it is also parsed at once into commands, utterances and silences stamped with
 * the current time. The buffer's level decides when XOFF and XON go back through COM1, where
 * reply() picks them up. Time moves only through the machine's clock, so bytes passed in one
 * receive() call all arrive at the same instant.
 */
#include "synth/synthesizer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "synth/protocol.h"
#include "synth/transcript.h"

namespace synth {
namespace {

// These tests hand bytes to the synthesizer directly, with time standing
// still unless the test moves it; the line's own timing is left to the
// flow-control tests.

void receive(Synthesizer& synth, const std::string& bytes) {
    for (char c : bytes) synth.receive(static_cast<uint8_t>(c));
}

// What the synthesizer sent back to COM1, if anything.
std::optional<uint8_t> reply(pc::Machine& machine) {
    // The status is checked first because the data register gives a value even when nothing has
    // arrived. Reading the data takes the byte out, so a second call reports nothing unless
    // another byte was sent; the tests use this to show that XOFF is not repeated.
    if (!(machine.ports.in(pc::kCom1Base + pc::uart::kLineStatus) & pc::uart::kLsrDataReady)) return std::nullopt;
    return machine.ports.in(pc::kCom1Base + pc::uart::kData);
}

std::string as_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SynthesizerPace, SpeaksEightBytesATick) {
    pc::Machine machine;
    Synthesizer synth(machine, 1);
    receive(synth, std::string(24, 'x'));
    EXPECT_EQ(synth.buffered(), 24u);
    machine.clock.advance(pc::kClocksPerTick);
    EXPECT_EQ(synth.buffered(), 16u);
    // The 16 bytes left need two full ticks. One clock short of that, the last is still counted,
    // because a byte leaves the buffer when its time ends and not when it starts.
    machine.clock.advance(2 * pc::kClocksPerTick - 1);
    EXPECT_EQ(synth.buffered(), 1u);
    machine.clock.advance(1);
    EXPECT_EQ(synth.buffered(), 0u);
}

// With 1000 clocks a byte, "a" runs from 0 to 1000 although "b" arrives at 600, and "b" then runs
// from 1000 to 2000.
TEST(SynthesizerPace, ByteBeingSpokenIsNotRestartedByArrivalsNorDoneEarlyAfterAPause) {
    pc::Machine machine;
    Synthesizer synth(machine, 1, {.byte_time = 1000});
    receive(synth, "a");
    machine.clock.advance(600);
    receive(synth, "b");
    machine.clock.advance(400);
    EXPECT_EQ(synth.buffered(), 1u);
    machine.clock.advance(999);
    EXPECT_EQ(synth.buffered(), 1u);
    machine.clock.advance(1);
    EXPECT_EQ(synth.buffered(), 0u);

    // The buffer has been empty since 2000, and "c" arrives at 7000. It is due at 8000: its time
    // counts from its arrival, not from the end of the last byte, which would make it done at
    // once.
    machine.clock.advance(5000);
    receive(synth, "c");
    machine.clock.advance(999);
    EXPECT_EQ(synth.buffered(), 1u);
    machine.clock.advance(1);
    EXPECT_EQ(synth.buffered(), 0u);
}

// In each row used below, XOFF comes with the byte that makes the buffer full, and xon_at is the
// highest whole number below a quarter of the size: 63 for 256, 7 for 32, 0 for 4.
struct Thresholds {
    std::size_t size;
    std::size_t xoff_after;  // XOFF goes out as this byte is stored
    std::size_t xon_at;      // XON goes out as the buffer drains to this
};

class SynthesizerFlow : public testing::TestWithParam<Thresholds> {};

TEST_P(SynthesizerFlow, XoffWhenNearlyFullAndXonOnceDrained) {
    const Thresholds& t = GetParam();
    pc::Machine machine;
    Synthesizer synth(machine, 1, {.buffer_size = t.size, .byte_time = 1000});
    // The clock stands still while the buffer fills, so stored is also the number buffered.
    // Reading the port after each byte pins XOFF to exactly one of them.
    for (std::size_t stored = 1; stored <= t.size; ++stored) {
        synth.receive('a');
        EXPECT_EQ(reply(machine), stored == t.xoff_after ? std::optional<uint8_t>(kXoff) : std::nullopt)
            << "after byte " << stored;
    }
    EXPECT_TRUE(synth.holding());
    // While the synthesizer holds the sender off, its next event is the XON and not the end of the
    // current byte, so the value stays the same as bytes drain. For size 256 it lies 193 byte
    // times ahead, since 256 - 63 = 193.
    pc::Clocks xon_due = synth.next_event();
    while (synth.buffered() > 0) {
        if (synth.holding()) {
            EXPECT_EQ(synth.next_event(), xon_due);
        }
        machine.clock.advance(1000);
        EXPECT_EQ(reply(machine), synth.buffered() == t.xon_at ? std::optional<uint8_t>(kXon) : std::nullopt)
            << "at " << synth.buffered() << " left";
        if (synth.buffered() == t.xon_at) {
            EXPECT_EQ(machine.now(), xon_due);
        }
    }
    EXPECT_FALSE(synth.holding());
    // With no XON owed there is nothing to wake up for.
    EXPECT_EQ(synth.next_event(), pc::kNever);
}

// Sizes 4 and 1 are the small edge: their XON has to wait until the buffer is empty.
INSTANTIATE_TEST_SUITE_P(BufferSizes, SynthesizerFlow,
                         testing::Values(Thresholds{256, 256, 63},  // the default; XON at a quarter
                                         Thresholds{1000, 1000, 249}, Thresholds{32, 32, 7},
                                         Thresholds{4, 4, 0}, Thresholds{1, 1, 0}),
                         [](const testing::TestParamInfo<Thresholds>& info) {
                             // The size alone makes the test's name, and names within a suite must
                             // be unique, so two rows may not have the same size.
                             return "Size" + std::to_string(info.param.size);
                         });

// The sixth byte brings XOFF, "g" and "h" fill the two reserve places, and "i" and "j" are lost.
// Lost bytes are missing from the utterance but present in the received log.
TEST(SynthesizerOverflow, BytesPastTheXoffLevelFillTheReserveAndThenAreLostButLogged) {
    pc::Machine machine;
    Synthesizer synth(machine, 1, {.buffer_size = 6, .reserve = 2});
    EXPECT_EQ(synth.capacity(), 8u);
    receive(synth, "abcdef");
    EXPECT_EQ(reply(machine), kXoff);
    receive(synth, "ghij");
    EXPECT_EQ(synth.buffered(), 8u);
    EXPECT_EQ(synth.bytes_lost(), 2u);
    EXPECT_EQ(reply(machine), std::nullopt);  // not repeated for the lost ones

    // Two ticks speak up to 16 bytes, enough to empty the 8 held. The text gathered for the
    // utterance survives the draining and is complete when the carriage return comes.
    machine.clock.advance(2 * pc::kClocksPerTick);
    EXPECT_EQ(reply(machine), kXon);
    receive(synth, "\r");
    ASSERT_EQ(synth.utterances().pending().size(), 1u);
    EXPECT_EQ(synth.utterances().pending()[0].text, "abcdefgh");
    EXPECT_EQ(as_text(synth.received().pending()), "abcdefghij\r");
}

TEST(SynthesizerOverflow, CtrlXGetsInWhenFullAndReleasesAtOnce) {
    pc::Machine machine;
    Synthesizer synth(machine, 1, {.buffer_size = 8, .reserve = 0});
    receive(synth, "abcdefghij");
    EXPECT_EQ(reply(machine), kXoff);
    // The clock does not move between the XOFF and here, so the XON below comes from the cancel
    // itself and not from draining. The two bytes lost earlier stay counted.
    synth.receive(kCtrlX);
    EXPECT_EQ(synth.buffered(), 0u);
    EXPECT_EQ(synth.bytes_lost(), 2u);
    EXPECT_FALSE(synth.holding());
    EXPECT_EQ(reply(machine), kXon);
    // A line of blanks yields neither an utterance nor a second silence; the one silence is from
    // the cancel. The cancelled letters must not turn up in front of "new".
    receive(synth, "   \rnew\r");
    EXPECT_EQ(synth.silences().pending().size(), 1u);
    ASSERT_EQ(synth.utterances().pending().size(), 1u);
    EXPECT_EQ(synth.utterances().pending()[0].text, "new");
}

TEST(SynthesizerRecords, KeepBytesUtterancesCommandsAndTimesUntilConsumed) {
    pc::Machine machine;
    Synthesizer synth(machine, 1);
    EXPECT_EQ(synth.last_received(), std::nullopt);
    machine.clock.advance(100);
    // The literal is split because a hex escape takes in every hex digit that follows, so "12"
    // would otherwise become part of it.
    receive(synth, "\x05" "12V");
    machine.clock.advance(100);
    receive(synth, "hi");
    machine.clock.advance(100);
    receive(synth, "\r");
    // An utterance carries the time of the carriage return that ends it, not of its first letter,
    // while the command is stamped 100, when its own last byte came.
    const pc::Clocks cr_time = machine.now();
    machine.clock.advance(100);

    EXPECT_EQ(as_text(synth.received().pending()), "\x05" "12Vhi\r");
    EXPECT_EQ(synth.last_received(), cr_time);
    EXPECT_EQ(synth.bytes_received(), 7u);
    EXPECT_EQ(synth.commands().pending(), (std::vector<ReceivedCommand>{{{'V', 12}, 100}}));
    EXPECT_EQ(synth.utterances().pending(), (std::vector<Utterance>{{"hi", {12, std::nullopt, std::nullopt}, cr_time}}));

    synth.received().consume(3);
    EXPECT_EQ(as_text(synth.received().pending()), "Vhi\r");
    // Asking for more than is pending empties the record and is not an error.
    synth.received().consume(100);
    EXPECT_TRUE(synth.received().empty());
}

TEST(SynthesizerRecords, ForgetEmptiesTheRecordsButNotTheVoiceOrTheCounts) {
    pc::Machine machine;
    Synthesizer synth(machine, 1);
    // Three bytes of command, four of "one" and its return, and two for the cancel and its return
    // make the nine counted below.
    receive(synth, "\x05" "9P" "one\r" "\x18\r");
    synth.forget();
    EXPECT_TRUE(synth.received().empty());
    EXPECT_TRUE(synth.utterances().empty());
    EXPECT_TRUE(synth.silences().empty());
    EXPECT_TRUE(synth.commands().empty());
    EXPECT_EQ(synth.bytes_received(), 9u);

    receive(synth, "two\r");
    ASSERT_EQ(synth.utterances().pending().size(), 1u);
    EXPECT_EQ(synth.utterances().pending()[0].voice.pitch, 9);
    EXPECT_EQ(as_text(synth.received().pending()), "two\r");
}

TEST(SynthesizerSinks, EverySinkHearsEachEventInOrderAtItsTime) {
    pc::Machine machine;
    Synthesizer synth(machine, 1);
    TranscriptSink first;
    TranscriptSink second;
    synth.add_sink(first);
    synth.add_sink(second);

    receive(synth, "\x05" "5V" "hello\r");
    const pc::Clocks hello_time = machine.now();
    machine.clock.advance(3000);
    // "cut" is cancelled before any carriage return, so no sink hears it; they hear the silence
    // instead. The blank line that follows adds no event.
    receive(synth, "cut\x18");
    const pc::Clocks silence_time = machine.now();
    receive(synth, "   \r");
    machine.clock.advance(3000);
    receive(synth, "\x05" "7V" "again\r");

    const std::vector<TranscriptSink::Event> expected = {
        Utterance{"hello", {5, std::nullopt, std::nullopt}, hello_time},
        Silence{silence_time},
        Utterance{"again", {7, std::nullopt, std::nullopt}, machine.now()},
    };
    EXPECT_EQ(first.events(), expected);
    EXPECT_EQ(second.events(), expected);
    EXPECT_EQ(synth.silences().pending(), std::vector<Silence>{Silence{silence_time}});
}

}  // namespace
}  // namespace synth
