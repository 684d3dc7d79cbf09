/*
 * Checks the written form of speech events and the sink that records them. The first tests hand
 * single events to transcript_line and compare the whole line: time, quoted text and whichever
 * voice values are set. The later ones send events through TranscriptSink, which writes such lines
 * to a stream or a file and also keeps the events until cleared. Failures to open or to write must
 * surface as std::runtime_error.
 */
#include "synth/transcript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace synth {
namespace {

// Lets the tests give times in the unit the transcript prints: ticks(12.5) appears as 12.50.
constexpr pc::Clocks ticks(double n) { return static_cast<pc::Clocks>(n * pc::kClocksPerTick); }

TEST(TranscriptLine, UtteranceGivesTimeTextAndTheVoiceValuesThatWereSet) {
    EXPECT_EQ(transcript_line(Utterance{"system ready ", {12, 24, Command{'E', std::nullopt}}, ticks(12.5)}),
              R"(12.50 say "system ready " volume 12 pitch 24 rate E)");
    EXPECT_EQ(transcript_line(Utterance{"x", {std::nullopt, 3, Command{'C', 4}}, ticks(0.25)}),
              R"(0.25 say "x" pitch 3 rate 4C)");
    EXPECT_EQ(transcript_line(Utterance{"plain", {}, 0}), R"(0.00 say "plain")");
}

TEST(TranscriptLine, TextIsQuotedSoEveryEventStaysOnOneLine) {
    // The input holds real control bytes, while the raw string expects them spelled out: the
    // single byte 0x01 becomes the four characters \x01.
    EXPECT_EQ(transcript_line(Utterance{"a \"b\" \\ c\nd\r\te\x01\x7F", {}, ticks(1)}),
              R"(1.00 say "a \"b\" \\ c\nd\r\te\x01\x7F")");
}

TEST(TranscriptLine, TheCodePagesUpperHalfIsWrittenAsThePcShowsIt) {
    EXPECT_EQ(transcript_line(Utterance{"caf\202 na\213ve Z\201rich \220COLE \315\377", {}, 0}),
              "0.00 say \"café naïve Zürich ÉCOLE ═\u00A0\"");
}

TEST(TranscriptLine, Silence) { EXPECT_EQ(transcript_line(Silence{ticks(3.5)}), "3.50 silence"); }

TEST(TranscriptSink, WritesOneLineAnEventAndKeepsThem) {
    std::ostringstream out;
    TranscriptSink sink(out);
    sink.utterance(Utterance{"one", {1, std::nullopt, std::nullopt}, ticks(1)});
    sink.silence(Silence{ticks(2)});
    EXPECT_EQ(out.str(), "1.00 say \"one\" volume 1\n2.00 silence\n");
    ASSERT_EQ(sink.events().size(), 2u);
    EXPECT_EQ(std::get<Silence>(sink.events()[1]).time, ticks(2));
    sink.clear();
    EXPECT_TRUE(sink.events().empty());
}

TEST(TranscriptSink, WritesToAFileAsEventsHappen) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("synth-transcript-" + std::to_string(::getpid()) + ".txt");
    {
        TranscriptSink sink(path);
        // The file is read while the sink is still open, so the line must have reached it by the
        // time utterance returns.
        sink.utterance(Utterance{"hi", {}, 0});
        std::ifstream partial(path);
        std::string line;
        std::getline(partial, line);
        EXPECT_EQ(line, R"(0.00 say "hi")");
    }
    std::filesystem::remove(path);
    EXPECT_THROW(TranscriptSink(std::filesystem::path("/nonexistent-directory/transcript.txt")), std::runtime_error);
}

TEST(TranscriptSink, AWriteThatFailsIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Opening /dev/full succeeds and only writing to it fails, so the error has to come from
    // utterance, not from the constructor.
    TranscriptSink sink(std::filesystem::path("/dev/full"));
    try {
        sink.utterance(Utterance{"lost", {}, 0});
        ADD_FAILURE() << "the failed write went unreported";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot write the transcript /dev/full: No space left on device");
    }
}

}  // namespace
}  // namespace synth
