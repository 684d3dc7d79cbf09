/*
 * Feeds byte strings to the parser one byte at a time and checks the items it completes and the
 * voice it attaches to utterances. The table cases go through `parse`, which turns each result
 * into a line of text, so a case is just bytes and the expected lines in order. The voice tests
 * instead look at the values an utterance carries, or at the parser's own state after the last
 * byte. Each case starts with a fresh parser, since unfinished text, commands and voice values
 * carry over from byte to byte.
 */
#include "synth/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synth/protocol.h"

namespace synth {
namespace {

// One line per completed item: say "text", silence, or command 12V.
std::vector<std::string> parse(const std::string& bytes) {
    Parser parser;
    std::vector<std::string> out;
    for (char c : bytes) {
        // The cast keeps bytes above 0x7F from turning negative where char is signed.
        Parser::Result result = parser.feed(static_cast<uint8_t>(c));
        switch (result.kind) {
            case Parser::Result::Kind::kNothing: break;
            case Parser::Result::Kind::kUtterance: out.push_back("say \"" + result.text + "\""); break;
            case Parser::Result::Kind::kSilence: out.push_back("silence"); break;
            case Parser::Result::Kind::kCommand:
                // The value is printed as a number, so "007V" comes out as "command 7V"; a command
                // without digits shows its letter alone. The value is made a string first so that
                // the letter is appended to it and not added as a number.
                out.push_back("command " +
                              (result.command.value ? std::to_string(*result.command.value) : std::string()) +
                              result.command.letter);
                break;
        }
    }
    return out;
}

const std::string kSilenceSequence = "\x18" + std::string(37, ' ') + "\r";

// The name becomes part of the GoogleTest test name, so it must be unique and made of letters,
// digits or underscores only.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
};

class ParserTable : public testing::TestWithParam<Case> {};

TEST_P(ParserTable, GivesTheseItems) { EXPECT_EQ(parse(GetParam().bytes), GetParam().expected); }

// Literals break after a control byte because a hex escape swallows following hex digits: "\x05E"
// would be the single byte 0x5E. The silence cases pin down where one ends: blanks and a repeated
// Ctrl-X belong to the silence already begun, while a carriage return, text or a command closes
// it, so that the next Ctrl-X counts as a new one.
INSTANTIATE_TEST_SUITE_P(
    Protocol, ParserTable,
    testing::Values(
        Case{"TextEndsAtCarriageReturn", "hello\r", {"say \"hello\""}},
        Case{"BlanksAtTheEdgesAreKept", " system ready \r", {"say \" system ready \""}},
        Case{"TwoUtterances", "one\rtwo\r", {"say \"one\"", "say \"two\""}},
        Case{"TextWithoutCarriageReturnIsNotSpoken", "pending", {}},
        Case{"LoneCarriageReturnsSayNothing", "\r\r   \r", {}},
        Case{"CommandGroupIsNoUtterance",
             "\x05" "E\x05" "12V\x05" "24P\r",
             {"command E", "command 12V", "command 24P"}},
        Case{"CommandGroupThenText",
             "\x05" "12V\r" "system ready \r",
             {"command 12V", "say \"system ready \""}},
        Case{"CommandInsideTextIsLeftOut", "hel\x05" "3Plo\r", {"command 3P", "say \"hello\""}},
        Case{"BlanksAndCommandsOnlySayNothing", "  \x05" "5V  \r", {"command 5V"}},
        Case{"UnknownAndLowerCaseLettersAreKept", "\x05" "7X\x05" "v\x05" "M\r", {"command 7X", "command v", "command M"}},
        Case{"LeadingZerosAreAValue", "\x05" "007V\r", {"command 7V"}},
        Case{"HugeValueIsBounded", "\x05" "123456789V\r", {"command 99999V"}},
        Case{"SilenceSequenceIsASilence", kSilenceSequence, {"silence"}},
        Case{"CtrlXWithoutBlanksIsASilence", "\x18\r", {"silence"}},
        // Muting sends Ctrl-X and then the whole silence sequence.
        Case{"DoubleCtrlXIsOneSilence", "\x18" + kSilenceSequence, {"silence"}},
        Case{"TwoSilenceSequencesAreTwoSilences", kSilenceSequence + kSilenceSequence, {"silence", "silence"}},
        Case{"CtrlXCutsTheTextBeforeIt", "abc\x18" "def\r", {"silence", "say \"def\""}},
        Case{"CutTextDoesNotComeBackAfterTheSilence",
             "long text" + kSilenceSequence + "next\r",
             {"silence", "say \"next\""}},
        Case{"TextAfterCtrlXEndsTheSilence", "\x18" "a\x18\r", {"silence", "silence"}},
        Case{"CommandAfterCtrlXEndsTheSilence", "\x18\x05" "5V\x18\r", {"silence", "command 5V", "silence"}},
        Case{"BlanksBeforeTextAfterCtrlXAreText", "\x18  hi\r", {"silence", "say \"  hi\""}},
        Case{"CtrlXInsideACommandDropsIt", "\x05" "12\x18" "x\r", {"silence", "say \"x\""}},
        Case{"CarriageReturnInsideACommandStillEndsTheText", "ab\x05" "3\rcd\r", {"say \"ab\"", "say \"cd\""}},
        Case{"ByteAfterDigitsThatIsNoLetterIsText", "\x05" "12 hi\r", {"say \" hi\""}},
        Case{"CtrlEAfterCtrlEStartsAgain", "\x05\x05" "4V\r", {"command 4V"}},
        Case{"OtherControlBytesAreText", "a\nb\x11\r", {"say \"a\nb\x11\""}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The voice of the last utterance the bytes give.
Voice last_voice(const std::string& bytes) {
    Parser parser;
    // Stays at the default when the bytes complete no utterance, so a caller has to include text
    // with its carriage return.
    Voice last;
    for (char c : bytes) {
        Parser::Result result = parser.feed(static_cast<uint8_t>(c));
        if (result.kind == Parser::Result::Kind::kUtterance) last = result.voice;
    }
    return last;
}

TEST(ParserVoice, NothingIsAssumedBeforeAValueIsSent) {
    EXPECT_EQ(last_voice("hello\r"), Voice{});
}

TEST(ParserVoice, UtteranceCarriesTheValuesLastSentBeforeItsCarriageReturn) {
    // "first" is spoken with 12, 24 and E, but only the last utterance is returned. 27P arrives
    // between "sec" and "ond" and still counts for "second", because the voice is taken at the
    // carriage return and not at the first letter.
    Voice voice = last_voice(
        "\x05" "E\x05" "12V\x05" "24P\r"
        "first\r"
        "\x05" "15V\x05" "C\r"
        "sec\x05" "27Pond\r");
    EXPECT_EQ(voice.volume, 15);
    EXPECT_EQ(voice.pitch, 27);
    EXPECT_EQ(voice.rate, (Command{'C', std::nullopt}));
}

TEST(ParserVoice, EachUtteranceHasItsOwnVoice) {
    Parser parser;
    std::vector<Voice> voices;
    // 3V is in force for "a", 9P joins it for "b", and "c" repeats both as nothing new was sent.
    for (char c : std::string("\x05" "3V" "a\r" "\x05" "9P" "b\r" "c\r")) {
        Parser::Result result = parser.feed(static_cast<uint8_t>(c));
        if (result.kind == Parser::Result::Kind::kUtterance) voices.push_back(result.voice);
    }
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0], (Voice{3, std::nullopt, std::nullopt}));
    EXPECT_EQ(voices[1], (Voice{3, 9, std::nullopt}));
    EXPECT_EQ(voices[2], (Voice{3, 9, std::nullopt}));
}

TEST(ParserVoice, ValuesSurviveSilencesAndDroppedCommands) {
    // After the silence come V and P without digits, which must not clear the values, and a 5
    // whose command the Ctrl-X cuts off before its letter.
    Voice voice = last_voice("\x05" "12V\x05" "24P" + kSilenceSequence +
                                               "\x05" "V\x05" "P\x05" "5\x18" "x\r");
    EXPECT_EQ(voice.volume, 12);
    EXPECT_EQ(voice.pitch, 24);
}

TEST(ParserVoice, RateKeepsTheLetterAndAnyDigits) {
    // C and E set the same field, so the later letter replaces the earlier one.
    EXPECT_EQ(last_voice("\x05" "C\x05" "E" "x\r").rate, (Command{'E', std::nullopt}));
    EXPECT_EQ(last_voice("\x05" "4C" "x\r").rate, (Command{'C', 4}));
}

TEST(ParserVoice, ModeAndUnknownCommandsLeaveTheVoiceAlone) {
    Parser parser;
    // No text is sent, so the state is read from the parser itself. M lands in the mode, and the
    // unknown X and Q change neither mode nor voice, though they carry digits.
    for (char c : std::string("\x05" "M\r" "\x05" "7X\x05" "8Q")) parser.feed(static_cast<uint8_t>(c));
    EXPECT_EQ(parser.voice(), Voice{});
    EXPECT_EQ(parser.mode(), (Command{'M', std::nullopt}));
}

}  // namespace
}  // namespace synth
