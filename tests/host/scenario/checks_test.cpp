/*
 * Tests the checks behind a scenario's expect lines directly, with no runner and no guest. Most
 * expectations are written as scenario text and parsed first, so the parser's escapes apply, and
 * each check then looks at a synthesizer, a list of tones, a console record or a machine's
 * registers and memory. A returned Failure holds the message when the check failed and is empty
 * when it passed, so EXPECT_TRUE on a check means that it must fail. Much of what is tested is
 * consumption: which checks use up what they looked at, since that decides what the next one sees.
 */
#include "host/scenario/checks.h"

#include <gtest/gtest.h>

#include "host/scenario/parser.h"
#include "pc/com_ports.h"
#include "pc/uart.h"
#include "synth/synthesizer.h"

namespace host {
namespace {

// A line that fails to parse, or parses as another action, records a test failure and gives a
// default T, so the test goes on instead of throwing from std::get.
template <typename T>
T expectation(std::string_view line) {
    ParsedLine parsed = parse_line(line);
    EXPECT_TRUE(parsed.action && std::holds_alternative<T>(*parsed.action))
        << line << parsed.error.value_or("");
    return parsed.action && std::holds_alternative<T>(*parsed.action) ? std::get<T>(*parsed.action)
                                                                      : T{};
}

// A synthesizer on COM1 of a machine that is never run: bytes go straight in.
class SynthChecks : public ::testing::Test {
protected:
    void send(std::string_view bytes) {
        for (char c : bytes) synth.receive(static_cast<uint8_t>(c));
    }
    // Picks the exact or the pattern check by what the line parsed to. The line must be a valid
    // say expectation of one of these two forms, since the action is used without a test for its
    // presence.
    Failure say(std::string_view line) {
        ParsedLine parsed = parse_line(line);
        if (auto* exact = std::get_if<action::ExpectSay>(&*parsed.action))
            return check_say(synth.utterances(), *exact);
        return check_say(synth.utterances(), std::get<action::ExpectSayMatches>(*parsed.action));
    }
    Failure sent(std::string_view line) {
        return check_sent(synth.received(), expectation<action::ExpectSent>(line));
    }

    pc::Machine machine;
    synth::Synthesizer synth{machine, 1};
};

TEST_F(SynthChecks, SayTakesUtterancesInOrderEachOnce) {
    // \x05 opens a command: 9V sets volume 9 and 3P pitch 3, and the pitch still holds for
    // "three". The literals are split because a C++ hex escape takes every hex digit that follows,
    // so "\x05" and "9V" cannot be joined.
    send(
        "one\r\x05"
        "9V\x05"
        "3Ptwo\r\x18   \r   \rthree\r");
    EXPECT_TRUE(say(R"(expect say "two")"));  // "one" is checked, and fails, here
    EXPECT_FALSE(say(R"(expect say "two" volume 9 pitch 3)"));
    // The failed check uses up "three" as well, which is why the same text is not found below.
    Failure wrong_pitch = say(R"(expect say "three" pitch 4)");
    ASSERT_TRUE(wrong_pitch);
    EXPECT_NE(wrong_pitch->find("pitch 3"), std::string::npos) << *wrong_pitch;
    // The silence and the blank line were no utterances: nothing is left.
    Failure none = say(R"(expect say "three")");
    ASSERT_TRUE(none);
    EXPECT_NE(none->find("nothing was said"), std::string::npos);
    EXPECT_FALSE(check_nothing(synth.utterances()));
}

TEST_F(SynthChecks, NothingLooksWithoutConsuming) {
    send("late\r");
    Failure heard = check_nothing(synth.utterances());
    ASSERT_TRUE(heard);
    EXPECT_NE(heard->find("\"late\""), std::string::npos);
    // Passes only because the failed check above left "late" in the log.
    EXPECT_FALSE(say(R"(expect say "late")"));
    EXPECT_FALSE(check_nothing(synth.utterances()));
}

TEST(NothingCheck, QuotesAFewThousandCharactersOfWhatWasHeard) {
    synth::Log<synth::Utterance> spoken;
    // Far more utterances than the message has room for, so it must stop quoting and count the
    // rest.
    for (int i = 0; i < 5000; ++i) spoken.add({"word " + std::to_string(i), {}, 0});
    spoken.add({std::string(100000, 'w'), {}, 0});
    Failure heard = check_nothing(spoken);
    ASSERT_TRUE(heard);
    EXPECT_TRUE(heard->starts_with("expected nothing said, but heard \"word 0\", \"word 1\", "))
        << heard->substr(0, 100);
    // About 2000 characters of quotation, with some room for the words around it.
    EXPECT_LT(heard->size(), 2200u);
    // What is left out is counted: the quoted ones and the rest are all.
    size_t quoted = 0;
    // Each quoted utterance is found by its opening quote and "word ". With 150 of them quoted,
    // the message would have to end in " and 4851 more".
    for (size_t at = heard->find("\"word "); at != std::string::npos; at = heard->find("\"word ", at + 1))
        ++quoted;
    const std::string more = " and " + std::to_string(5001 - quoted) + " more";
    EXPECT_TRUE(heard->ends_with(more)) << heard->substr(heard->size() - 40) << "; " << more;
    // Building the message took nothing from the log.
    EXPECT_EQ(spoken.pending().size(), 5001u);

    // One long utterance alone: its end, and how long it was.
    synth::Log<synth::Utterance> one;
    one.add({std::string(100000, 'w'), {}, 0});
    EXPECT_EQ(*check_nothing(one), "expected nothing said, but heard \"" + std::string(2000, 'w') +
                                       "\" (the last 2000 of 100000 characters)");
}

TEST_F(SynthChecks, SayPatternMustMatchTheWholeText) {
    // Three equal utterances, one for each check below, as a failed check uses one up too. The
    // blank before the return stays part of the text.
    send("line 12 \rline 12 \rline 12 \r");
    // Two layers of escapes: the scenario string turns \\d into \d, and the regular expression
    // then reads that as a digit.
    EXPECT_FALSE(say(R"(expect say ~ "line \\d+ ")"));
    EXPECT_TRUE(say(R"(expect say ~ "line \\d")"));  // a prefix is not a match
    EXPECT_TRUE(say(R"(expect say ~ "\\d+ ")"));     // nor a suffix
}

TEST_F(SynthChecks, SentConsumesAMatchedPrefixOnly) {
    send(
        "\x05"
        "5Vhello\r");
    // A scenario's \x takes two hex digits at most, so \x055V is the byte 5 followed by "5V". It
    // can be written unsplit here, unlike the C++ literal above.
    EXPECT_FALSE(sent(R"(expect sent "\x055V")"));
    EXPECT_TRUE(
        sent(R"(expect sent "help")"));  // not consumed: the next check starts at "hello" again
    // Takes three bytes of "hello\r" and leaves "lo\r" for the checks that follow.
    EXPECT_FALSE(sent(R"(expect sent "hel")"));
    EXPECT_TRUE(sent(R"(expect sent "lo\rmore")"));  // longer than what came
    EXPECT_FALSE(sent(R"(expect sent "lo\r")"));
    // Empty text is a prefix of anything, even when no bytes are left.
    EXPECT_FALSE(sent(R"(expect sent "")"));
    EXPECT_TRUE(sent(R"(expect sent "x")"));
}

TEST(BeepCheck, FrequencyExactLengthWithinATick) {
    // Builds a tone that starts at clock 100 and lasts the given number of ticks; fractions of a
    // tick are allowed.
    auto tone = [](uint32_t hz, double ticks) {
        return pc::Tone{hz, 100, 100 + static_cast<pc::Clocks>(ticks * pc::kClocksPerTick)};
    };
    std::vector<pc::Tone> tones = {tone(254, 2), tone(254, 3.0), tone(255, 2), tone(87, 0.9),
                                   tone(254, 3.2)};
    // The index of the first tone not yet checked. Each check moves it on by one, pass or fail, so
    // the five checks below meet the five tones in order and leave it at 5.
    std::size_t next = 0;
    EXPECT_FALSE(check_beep(tones, next, {254, 2}));
    EXPECT_FALSE(check_beep(tones, next, {254, 2}));  // one tick longer is within the margin
    EXPECT_TRUE(check_beep(tones, next, {254, 2}));   // 255 Hz is another tone
    // 0.9 ticks against 1 is off by a tenth of a tick, well within the margin.
    EXPECT_FALSE(check_beep(tones, next, {87, 1}));
    EXPECT_TRUE(check_beep(tones, next, {254, 2}));  // 1.2 ticks too long
    EXPECT_EQ(next, tones.size());
    Failure none = check_beep(tones, next, {254, 1});
    ASSERT_TRUE(none);
    EXPECT_NE(none->find("no tone"), std::string::npos);
}

TEST(BeepCheck, NoBeepLooksAtTonesNotConsumedAndAtOneSounding) {
    std::vector<pc::Tone> tones = {pc::Tone{87, 0, pc::kClocksPerTick}};
    EXPECT_FALSE(check_no_beep({}, 0, false));
    // Tones before the given index have been dealt with and do not count.
    EXPECT_FALSE(check_no_beep(tones, 1, false));  // an expect beep took it
    Failure left = check_no_beep(tones, 0, false);
    ASSERT_TRUE(left);
    EXPECT_NE(left->find("a tone of 87 Hz for 1.00 ticks sounded; expected no beep"),
              std::string::npos)
        << *left;
    // A tone still sounding fails the check even though the index leaves no finished tone to
    // complain about.
    Failure sounding = check_no_beep(tones, 1, true);
    ASSERT_TRUE(sounding);
    EXPECT_NE(sounding->find("sounding"), std::string::npos) << *sounding;
}

TEST(ConsoleCheck, LacksConsumesNothingAndReadsCrLfAsLf) {
    ConsoleRecord console;
    console.add("Bad command\r\nC:\\>");
    EXPECT_FALSE(console.check(expectation<action::ExpectConsole>(R"(expect console lacks "Error")")));
    // The \n in the expected text matches the record's \r\n, so the text is found across the line
    // break and the check fails.
    Failure found =
        console.check(expectation<action::ExpectConsole>(R"(expect console lacks "command\nC:")"));
    ASSERT_TRUE(found);
    EXPECT_NE(found->find("which contains"), std::string::npos) << *found;
    // Neither the passed nor the failed check took anything, and the record keeps its original
    // \r\n; line ends are folded for comparison only.
    EXPECT_EQ(console.pending(), "Bad command\r\nC:\\>");
    EXPECT_FALSE(console.check(expectation<action::ExpectConsole>(R"(expect console has "Bad")")));
    // The `has` check took the whole output, so there is no "Bad" left to find.
    EXPECT_FALSE(console.check(expectation<action::ExpectConsole>(R"(expect console lacks "Bad")")));
}

TEST(ConsoleCheck, EveryFormTakesTheOutputSinceTheLastCheck) {
    ConsoleRecord console;
    console.add("C:\\>dir\r\n");
    console.add(" Volume in drive C\r\n");
    // The text lies in the second piece added; the check sees both pieces as one output and takes
    // all of it, not just the part up to the match.
    EXPECT_FALSE(
        console.check(expectation<action::ExpectConsole>(R"(expect console has "Volume")")));
    EXPECT_EQ(console.pending(), "");
    // Only a \r directly before \n is folded. The two returns before C stand alone or before
    // another return, so one of them is not dropped.
    console.add("A\r\nB\r\rC\n");
    EXPECT_FALSE(
        console.check(expectation<action::ExpectConsole>(R"(expect console "A\nB\r\rC\n")")));
    console.add("exit 3\r\n");
    // Fails because a pattern must cover the whole output, and the line end is not covered. The
    // output is used up all the same, so it is added again for the next check.
    EXPECT_TRUE(
        console.check(expectation<action::ExpectConsole>(R"(expect console ~ "exit \\d")")));
    console.add("exit 3\r\n");
    EXPECT_FALSE(
        console.check(expectation<action::ExpectConsole>(R"(expect console ~ "exit \\d\n")")));
    EXPECT_TRUE(console.check(
        expectation<action::ExpectConsole>(R"(expect console has "exit")")));  // already taken
}

TEST(LineCheck, ComThreeAndFourAreTheirOwnUartsWhenTheMachineHasThem) {
    pc::MachineOptions four;
    four.serial_ports = 4;
    pc::Machine machine(four);
    // 0x10 for even parity, 0x08 to enable parity and 0x02 for 7 data bits.
    constexpr uint8_t kSevenEvenOne = 0x1A;  // 7 data bits, 1 stop bit, even parity
    machine.ports.out(pc::kCom3Base + pc::uart::kLineControl, kSevenEvenOne);
    // Only the line control register was written, so the speed is still the 9600 the port had from
    // the start.
    EXPECT_FALSE(check_line(machine, expectation<action::ExpectLine>("expect line COM3 9600 E 7 1")));
    EXPECT_FALSE(check_line(machine, expectation<action::ExpectLine>("expect line COM1 9600 N 8 1")));
    EXPECT_FALSE(check_line(machine, expectation<action::ExpectLine>("expect line COM4 9600 N 8 1")));
    Failure wrong = check_line(machine, expectation<action::ExpectLine>("expect line COM3 9600 N 8 1"));
    ASSERT_TRUE(wrong);
    EXPECT_NE(wrong->find("COM3 is set to 9600 E 7 1"), std::string::npos) << *wrong;

    pc::Machine two;  // the default: COM1 and COM2 only
    // With no COM3 in the machine, this write must not make the check report settings; the answer
    // is that the port is absent.
    two.ports.out(pc::kCom3Base + pc::uart::kLineControl, kSevenEvenOne);
    Failure absent = check_line(two, expectation<action::ExpectLine>("expect line COM3 9600 N 8 1"));
    ASSERT_TRUE(absent);
    EXPECT_NE(absent->find("the machine has no COM3 (machine ports 2)"), std::string::npos)
        << *absent;
}

// Patterns are matched without recursion on the stack and within a bound
// of work: a long output, a deeply nested pattern and one that backtracks
// without end neither crash the runner nor hang it.
TEST(ConsoleCheck, LongOutputDeepPatternsAndBytesAboveAscii) {
    ConsoleRecord console;
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "line\r\n";
    console.add(lines);
    // The pattern steps through the output one character at a time, so a matcher that recursed for
    // each repetition would go thousands of calls deep.
    EXPECT_FALSE(console.check(expectation<action::ExpectConsole>(R"(expect console ~ "(.|\n)*")")));
    console.add(lines + "end");
    EXPECT_TRUE(console.check(expectation<action::ExpectConsole>(R"(expect console ~ "(.|\n)*x")")));

    // Nested this deeply, the pattern is refused while the line is parsed, before there is any
    // output to match.
    const std::string deep = std::string(200000, '(') + "a" + std::string(200000, ')');
    ParsedLine parsed = parse_line("expect console ~ \"" + deep + "\"");
    ASSERT_TRUE(parsed.error);
    EXPECT_NE(parsed.error->find("bad regular expression"), std::string::npos);

    console.add(std::string(30, 'a'));
    // Nested repetition with no b to end on: the ways to divide 30 letters grow exponentially, so
    // only a bound on the work ends this soon.
    EXPECT_TRUE(console.check(expectation<action::ExpectConsole>(R"(expect console ~ "(a*)*b")")));
    console.add("C:\\> C:\\>");
    // After the scenario's escapes the pattern is (C:\\>) \1, a backslash taken literally and a
    // back-reference to the first prompt.
    EXPECT_FALSE(console.check(expectation<action::ExpectConsole>(R"(expect console ~ "(C:\\\\>) \\1")")));

    // A code page 437 byte is one character, as the console holds it.
    console.add("\x82t\xE9");
    EXPECT_FALSE(console.check(expectation<action::ExpectConsole>("expect console ~ \"\\x82.\\xE9\"")));
}

// A program that printed for minutes: every form's message quotes the
// output's end only, escaped as ever, and says how much it left out.
TEST(ConsoleCheck, AMessageQuotesTheEndOfALongOutputOnly) {
    // The title sequence is 10 bytes, so with the 1990 z's it fills the last 2000 exactly, and the
    // total is 102000.
    const std::string output = std::string(100000, 'a') + "\x1B]0;title\x07" + std::string(1990, 'z');
    // The limit counts bytes before escaping: \x1B and \x07 are written as four characters each,
    // but count as one.
    const std::string quoted = "\"\\x1B]0;title\\x07" + std::string(1990, 'z') +
                               "\" (the last 2000 of 102000 characters)";
    for (const char* line : {R"(expect console has "x")", R"(expect console "x")",
                             R"(expect console ~ "x")", R"(expect console lacks "title")"}) {
        // A fresh record for each form, since a check may use up the output.
        ConsoleRecord console;
        console.add(output);
        Failure failure = console.check(expectation<action::ExpectConsole>(line));
        ASSERT_TRUE(failure) << line;
        // 16 is the length of "the console had ".
        EXPECT_EQ(failure->substr(0, 16 + quoted.size()), "the console had " + quoted) << line;
        EXPECT_LT(failure->size(), 2200u) << line;
    }
    // Output as long as the bound is still quoted whole.
    ConsoleRecord console;
    console.add(std::string(2000, 'b'));
    EXPECT_EQ(*console.check(expectation<action::ExpectConsole>(R"(expect console "x")")),
              "the console had \"" + std::string(2000, 'b') + "\"; expected \"x\"");
}

// Video memory without a BIOS: the runner's own writes, read back.
TEST(ScreenCheck, ReadsThePageOnDisplayAndWrapsRows) {
    pc::Machine machine;
    clear_screen(machine);
    // Column 78 leaves room for two characters in row 0, so the third lands at the start of row 1,
    // cell 80. Each cell is a character byte and an attribute byte, which puts it at offsets 160
    // and 161.
    write_screen(machine, expectation<action::Screen>(R"(screen 0 78 "ab═")"));
    EXPECT_FALSE(
        check_screen(machine, expectation<action::ExpectScreen>(R"(expect screen 0 78 "ab═")")));
    EXPECT_EQ(machine.memory.read8(pc::linear(pc::kColourVideoSegment, 80 * 2)), 0xCD);
    EXPECT_EQ(machine.memory.read8(pc::linear(pc::kColourVideoSegment, 80 * 2 + 1)), 0x07);
    // The x takes the page's last cell, 24 * 80 + 79 = 1999, whose attribute is at byte 3999. The
    // y and z have no cell and are dropped.
    write_screen(machine, expectation<action::Screen>(R"(screen 24 79 "xyz" 70)"));
    EXPECT_EQ(read_screen(machine, 24, 78, 5), " x");  // the page ends there
    EXPECT_EQ(machine.memory.read8(pc::linear(pc::kColourVideoSegment, 3999)), 0x70);

    // Page 1 on display (start address 2048 cells): page 0's text is not there.
    machine.crtc.set_reg(pc::crtc::kStartHigh, 0x08);
    Failure other_page =
        check_screen(machine, expectation<action::ExpectScreen>(R"(expect screen 0 78 "ab")"));
    ASSERT_TRUE(other_page);
    machine.memory.write8(pc::linear(pc::kColourVideoSegment, 2048 * 2), 'P');
    EXPECT_EQ(read_screen(machine, 0, 0, 1), "P");
}

TEST(ScreenCheck, MonochromeVideoMemoryAndTheCursorRegisters) {
    pc::MachineOptions options;
    options.video = pc::VideoAdapter::kMono;
    pc::Machine machine(options);
    write_screen(machine, expectation<action::Screen>(R"(screen 1 0 "M")"));
    // Row 1 starts at cell 80, byte 160, now in the monochrome segment.
    EXPECT_EQ(machine.memory.read8(pc::linear(pc::kMonoVideoSegment, 160)), 'M');

    machine.crtc.set_reg(pc::crtc::kCursorHigh, 0x00);
    // The cursor registers hold a cell number: 2 * 80 + 5 = 165.
    machine.crtc.set_reg(pc::crtc::kCursorLow, 165);  // row 2, column 5
    EXPECT_FALSE(check_cursor(machine, {2, 5}));
    // Row and column swapped, to show that the check and its message both put the row first.
    Failure moved = check_cursor(machine, {5, 2});
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->find("at 2 5"), std::string::npos) << *moved;
}

}  // namespace
}  // namespace host
