// The speech buffer never overflows: past 1024 characters the write position
// starts again at 0 and only the tail of the text remains.

#include "controller/text/speech_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/controller/text/text_test_support.h"

namespace controller {
namespace {

using testing::normalize_plain;
using testing::settings_with;

// Two zeros must follow the text, so a full text of 1024 characters needs positions 1024 and 1025
// as well. The ASSERT leaves this helper before a bad length could index outside the buffer.
void expect_terminated(const TextState& text) {
    ASSERT_LE(text.speech_length, kSpeechBufferSize);
    EXPECT_EQ(text.speech_buffer[text.speech_length], 0);
    EXPECT_EQ(text.speech_buffer[text.speech_length + 1u], 0);
}

// Positions 0 to 1024 are written before the wrap: 1025 characters.
TEST(SpeechBuffer, LongTextKeepsItsTail) {
    std::string input;
    // 400 times 3 is 1200 characters, so 175 remain after the wrap.
    for (int i = 0; i < 400; ++i) input += "ab ";
    auto text = std::make_unique<TextState>();
    EXPECT_EQ(normalize_plain(*text, input, initial_settings()), input.substr(1025));
    expect_terminated(*text);
}

TEST(SpeechBuffer, AnnouncementThatWouldNotFitStartsTheTail) {
    std::string input;
    // 1020 letters leave positions 1020 to 1024, too few for the blanks and "cap". The
    // announcement is not split: writing restarts at 0 and the result holds it whole.
    for (int i = 0; i < 510; ++i) input += "xy";
    input += " Hello";
    auto text = std::make_unique<TextState>();
    EXPECT_EQ(normalize_plain(*text, input, settings_with({.case_mode = kCaseFull})),
              "  cap  Hello");
    expect_terminated(*text);
}

TEST(SpeechBuffer, ExactlyFullTextIsKept) {
    std::string input;
    // 1024 characters fill positions 0 to 1023. The write position reaches 1024 but nothing more
    // is stored, so no wrap occurs.
    for (int i = 0; i < 512; ++i) input += "a ";
    auto text = std::make_unique<TextState>();
    EXPECT_EQ(normalize_plain(*text, input, initial_settings()), input);
    EXPECT_EQ(text->speech_length, 1024);
    expect_terminated(*text);
}

TEST(SpeechBuffer, LongestPausesOverAFullScreenOfBlanks) {
    auto text = std::make_unique<TextState>();
    const std::string blanks(2000, ' ');
    // Each of the 2000 blanks becomes 255, and 497 full passes leave 575.
    const std::string got = normalize_plain(*text, blanks, settings_with({.pause = 255}));
    // 510000 blanks, 1025 to each pass over the buffer.
    EXPECT_EQ(got, std::string(510000 % 1025, ' '));
    expect_terminated(*text);
}

TEST(SpeechBuffer, DigitItemsOfAFullScreenNumber) {
    std::string digits;
    for (int i = 0; i < 2000; ++i) digits += static_cast<char>('0' + i % 10);
    std::string full;
    // The braces build a string of two characters; parentheses would mean a count of blanks.
    for (char c : digits) full += std::string{c, ' '};
    auto text = std::make_unique<TextState>();
    const std::string got =
        normalize_plain(*text, digits, settings_with({.numbers = kNumbersDigits}));
    // 4000 characters leave 925. The tail starts at the odd index 3075, so with a blank: a digit
    // and its blank can be separated by the wrap.
    EXPECT_EQ(got, full.substr(full.size() - full.size() % 1025));
    expect_terminated(*text);
}

TEST(SpeechBuffer, StoreRecoversFromAPositionOutsideTheBuffer) {
    auto text = std::make_unique<TextState>();
    // Positions below and above the buffer are both taken as 0, by the single-character store and
    // by the text store alike.
    text->speech_write_pos = -5;
    speech_store(*text, 'q');
    EXPECT_EQ(text->speech_buffer[0], 'q');
    EXPECT_EQ(text->speech_write_pos, 1);
    text->speech_write_pos = 2000;
    speech_store_text(*text, std::string_view("xyz"));
    EXPECT_EQ(text->speech_write_pos, 3);
}

}  // namespace
}  // namespace controller
