// The guard in front of libvterm: CSI arguments bounded in number and size,
// everything else passed through as it came.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/bridge/sequence_guard.h"
#include "apps/bridge/terminal_screen.h"

namespace apps::bridge {
namespace {

const std::string kReplacement = "\xef\xbf\xbd";

// Gives "1;2;3" for 3. As the values differ, the output shows which arguments were kept.
std::string arguments(int count) {
    std::string text;
    for (int n = 1; n <= count; ++n) {
        if (n > 1) text += ';';
        text += std::to_string(n);
    }
    return text;
}

TEST(SequenceGuard, BoundsTheArgumentsOfControlSequencesAndNothingElse) {
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"plain text", "hello\r\n", "hello\r\n"},
        {"ordinary sequence", "\x1b[1;31mred\x1b[0m", "\x1b[1;31mred\x1b[0m"},
        {"private mode", "\x1b[?1049h", "\x1b[?1049h"},
        {"intermediate", "\x1b[2 q", "\x1b[2 q"},
        {"sub-parameters", "\x1b[38:5:196m", "\x1b[38:5:196m"},
        {"empty arguments", "\x1b[;5H", "\x1b[;5H"},
        {"other escapes", "\x1b(B\x1b]0;title\x07\x1b\x37", "\x1b(B\x1b]0;title\x07\x1b\x37"},
        {"sixteen arguments", "\x1b[" + arguments(16) + "m", "\x1b[" + arguments(16) + "m"},
        {"seventeen arguments", "\x1b[" + arguments(17) + "m", "\x1b[" + arguments(16) + "m"},
        {"forty arguments", "\x1b[" + arguments(40) + "mX", "\x1b[" + arguments(16) + "mX"},
        {"separators alone", "\x1b[" + std::string(100, ';') + "H",
         "\x1b[" + std::string(15, ';') + "H"},
        {"largest argument", "\x1b[65535A", "\x1b[65535A"},
        {"larger argument", "\x1b[65536A", "\x1b[65535A"},
        {"very long argument", "\x1b[" + std::string(300, '9') + ";007H", "\x1b[65535;7H"},
        {"leading zeros", "\x1b[" + std::string(50, '0') + "12C", "\x1b[12C"},
        {"many intermediates", "\x1b[" + std::string(40, '!') + "p",
         "\x1b[" + std::string(SequenceGuard::kMaxOtherBytes, '!') + "p"},
        {"control inside", "\x1b[1\r2A", "\r\x1b[12A"},
        // An abandoned sequence does nothing, and is not handed on.
        {"abandoned by escape", "\x1b[" + std::string(30, '9') + "\x1b[1m", "\x1b[1m"},
        {"abandoned by cancel", "\x1b[" + arguments(20) + "\x18x", "\x18x"},
        {"abandoned by substitute", "\x1b[12\x1ax", "\x1ax"},
        {"abandoned before a repeat", ";\x1b[7\x1b[3b", ";;;;"},
        {"abandoned by a byte above 0x7F",
         "ab\x1b[3\xf5"
         "b",
         "ab\xf5"
         "b"},
        {"abandoned by a letter beyond ASCII",
         "ab\x1b[3;\xc3\xa9"
         "b",
         "ab\xc3\xa9"
         "b"},
        // libvterm skips DEL inside a sequence: still a repeat, of 22.
        {"delete inside a repeat",
         "ab\x1b[2\x7f"
         "2b",
         "ab" + std::string(22, 'b')},
        {"delete after an intermediate", "\x1b[3 \x7fq", "\x1b[3 q"},
        // libvterm goes on to CSI after intermediates, controls and DEL.
        {"intermediates before the bracket", "\x1b '[" + arguments(20) + "m",
         "\x1b '[" + arguments(16) + "m"},
        {"control before the bracket", "\x1b\x01[" + arguments(20) + "m",
         "\x01\x1b[" + arguments(16) + "m"},
        {"delete before the bracket", "\x1b\x7f[" + arguments(20) + "m",
         "\x7f\x1b[" + arguments(16) + "m"},
        {"high bytes before the bracket", "\x1b\xa5\xa9[" + arguments(20) + "m",
         "\x1b[" + arguments(16) + "m"},
        {"escape with an intermediate", "\x1b(0q\x1b(B", "\x1b(0q\x1b(B"},
        {"escape restarted", "\x1b \x1b[" + arguments(17) + "m", "\x1b[" + arguments(16) + "m"},
        {"escape abandoned before a repeat", "x\x1b(\x1b[2b", "xxx"},
        // A repeat is written out: the last character printed, n times.
        {"repeat", "ab\x1b[3b", "abbbb"},
        {"repeat once", "x\x1b[bx\x1b[0b", "xxxx"},
        {"repeat after a sequence", "q\x1b[1m\r\x1b[2b", "q\x1b[1m\rqq"},
        {"repeat of a wide character", "e\xe4\xb8\xad\x1b[2b",
         "e\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad"},
        {"repeat before any character", "\x1b[5b", ""},
        {"long repeat", "-\x1b[99999b", std::string(SequenceGuard::kMaxRepeat + 1, '-')},
        {"not a repeat", "x\x1b[?2b\x1b[2 b", "x\x1b[?2b\x1b[2 b"},
        // Characters beyond ASCII go whole; C1 controls in UTF-8 are dropped.
        {"letters beyond ASCII", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"},
        {"a no-break space", "a\xc2\xa0!", "a\xc2\xa0!"},
        {"C1 controls", "a\xc2\x80-\xc2\x9b[3b\xc2\x85.", "a-[3b."},
        {"a character cut short by a letter", "a\xc3x", "a" + kReplacement + "x"},
        {"a character cut short by a control", "a\xe4\xb8\r", "a" + kReplacement + "\r"},
        {"a character cut short by an escape", "a\xc3\x1b[m", "a" + kReplacement + "\x1b[m"},
        {"bytes that start no character", "a\x80\xc0\xff", "a\x80\xc0\xff"},
        {"repeat of a character cut short", "\xc3\x1b[2b",
         kReplacement + kReplacement + kReplacement},
    };
    for (const Case& c : cases) {
        SequenceGuard guard;
        EXPECT_EQ(guard.filter(c.input), c.output) << c.name;
    }
}

TEST(SequenceGuard, ACharacterSplitBetweenReadsIsHandedOnWhole) {
    SequenceGuard guard;
    EXPECT_EQ(guard.filter("caf\xc3"), "caf");
    EXPECT_EQ(guard.filter("\xa9 \xe4"), "\xc3\xa9 ");
    EXPECT_EQ(guard.filter("\xb8"), "");
    EXPECT_EQ(guard.filter("\xad!"), "\xe4\xb8\xad!");
    // Handed libvterm in two writes, the letter was a replacement character.
    TerminalScreen terminal(25, 80);
    terminal.feed("caf\xc3");
    terminal.feed("\xa9!");
    EXPECT_EQ(terminal.cell(0, 3).character, U'\u00E9');
    EXPECT_EQ(terminal.cell(0, 4).character, U'!');
}

TEST(SequenceGuard, ASequenceSplitBetweenReadsIsHeldUntilItEnds) {
    SequenceGuard guard;
    // The nines attach to the 20th argument, which is past the limit, so they vanish with it and
    // do not become a value of their own.
    std::string input = "ab\x1b[" + arguments(20) + std::string(30, '9') + "mcd";
    std::string whole;
    // One byte a call puts a break at each possible place; the state between calls has to live in
    // the guard.
    for (char c : input) whole += guard.filter(std::string(1, c));
    EXPECT_EQ(whole, "ab\x1b[" + arguments(16) + "mcd");
    // An escape by itself gives nothing yet. It comes out with the rest once the J has ended the
    // sequence.
    EXPECT_EQ(guard.filter("\x1b"), "");
    EXPECT_EQ(guard.filter("["), "");
    EXPECT_EQ(guard.filter("2J"), "\x1b[2J");
}

// Before the guard, each of these killed the process inside libvterm or
// left it with an argument overflowed past its word.
TEST(SequenceGuard, TheTerminalSurvivesWhatLibvtermCannotTake) {
    TerminalScreen terminal(25, 80);
    terminal.feed("\x1b[" + arguments(17) + "m");
    terminal.feed("\x1b[" + arguments(200) + "m");
    // Resets the attributes and puts the cursor on row 10, counted from 0, so that the huge move
    // up below has a distance to cover.
    terminal.feed("\x1b[0m\x1b[11;1H");
    terminal.feed("\x1b[" + std::string(40, '9') + "A");
    // The forty nines arrive as 65535, and the move stops at the top row. An overflowed value
    // could have left the cursor elsewhere.
    EXPECT_EQ(terminal.cursor(), (TerminalPosition{0, 0}));
    terminal.feed("\x1b[" + std::string(40, '9') + ";" + std::string(40, '9') + "H");
    // Both arguments are far beyond the screen, so the cursor stops in the last cell of 25 by 80.
    EXPECT_EQ(terminal.cursor(), (TerminalPosition{24, 79}));
    // The first sixteen arguments still act: 1 is bold.
    terminal.feed("\x1b[H\x1b[" + arguments(30) + "mB");
    EXPECT_EQ(terminal.cell(0, 0).character, U'B');
    EXPECT_TRUE(terminal.cell(0, 0).bold);
    terminal.feed("\x1b[0m\x1b '[" + arguments(20) + "m\x1b\x01[" + arguments(20) + "m");
    terminal.feed("\x1b\xa5\xa9[" + arguments(30) + "m");
    // A plain letter at the home position shows that the parser is back to printing; a sequence
    // still open would have swallowed it.
    terminal.feed("\x1b[HC");
    EXPECT_EQ(terminal.cell(0, 0).character, U'C');
    // A wide character repeated to the line's end and past it.
    terminal.feed("\x1b[Hle\xe4\xb8\xad\x1b[79b");
    // Position 78 is column 77 counted from 0. One character two columns wide fills 77 and 78, and
    // the next finds a single column left, so it cannot fit on that line.
    terminal.feed("e\xe4\xb8\xad\x1b[1;78H\x1b[1b\x1b[2b!");
    TerminalPosition cursor = terminal.cursor();
    // The exact place depends on how the terminal wraps wide characters, so the check asks for no
    // more than a position on the screen.
    EXPECT_TRUE(cursor.row >= 0 && cursor.row < 25 && cursor.column >= 0 && cursor.column < 80);
    terminal.feed("\x1b[HD");
    EXPECT_EQ(terminal.cell(0, 0).character, U'D');
}

// Found by fuzzing: with the unfinished sequence handed on, libvterm took
// the repeat's ';'s as 79 more arguments of it, wrote past its array and
// later crashed.
TEST(SequenceGuard, ARepeatAfterAnUnfinishedSequenceIsWrittenAsCharacters) {
    TerminalScreen terminal(25, 80);
    terminal.feed("e;\x1b[7\x1b[79bF");
    EXPECT_EQ(terminal.cell(0, 0).character, U'e');
    EXPECT_EQ(terminal.cell(0, 79).character, U';');
    EXPECT_EQ(terminal.cell(1, 0).character, U';');
    EXPECT_EQ(terminal.cell(1, 1).character, U'F');
}

// Found by fuzzing: libvterm prints a C1 control with a width of -1, so its
// cursor went back a column, and off the line at the line's start.
TEST(SequenceGuard, AC1ControlInUtf8MovesNoCursor) {
    TerminalScreen terminal(25, 80);
    terminal.feed("a\xc2\x80" "b");
    EXPECT_EQ(terminal.cell(0, 0).character, U'a');
    EXPECT_EQ(terminal.cell(0, 1).character, U'b');
    terminal.feed("\r\n\xc2\x9b");
    EXPECT_EQ(terminal.cursor(), (TerminalPosition{1, 0}));
}

// Found by fuzzing: a DEL inside a repeat, which libvterm skips, hid the
// repeat from the guard, and libvterm's own repeat of a wide character ran
// past the line's end.
TEST(SequenceGuard, ARepeatWithADeleteInsideIsStillWrittenOut) {
    TerminalScreen terminal(25, 80);
    terminal.feed("e\xe4\xb8\xad\x1b[7\x7f" "8bF");
    EXPECT_EQ(terminal.cell(0, 1).character, U'\u4E2D');
    EXPECT_EQ(terminal.cell(2, 0).character, U'F');
}

}  // namespace
}  // namespace apps::bridge
