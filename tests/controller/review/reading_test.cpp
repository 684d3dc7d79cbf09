// The reading commands on the YARO cursor, run as the keyboard hook runs
// command tokens: what they say, where they leave the cursor, and the beeps
// at the edges of lines and of the review window.

#include "controller/review/reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/commands/command_numbers.h"
#include "controller/keyboard/macros.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::Beep;
using testing::ReviewPc;
using testing::words;
using Words = std::vector<std::string>;

// A count mismatch ends this helper at the ASSERT, before any element is indexed, but the calling
// test carries on. Callers pass pc.beeps(), which hands over just the tones sounded since its last
// call, so the wanted list covers one step of a test and not the whole run.
void expect_beeps(const std::vector<Beep>& beeps, std::vector<std::pair<uint32_t, double>> wanted,
                  const char* what) {
    ASSERT_EQ(beeps.size(), wanted.size()) << what;
    for (size_t i = 0; i < beeps.size(); ++i) {
        EXPECT_EQ(beeps[i].hz, wanted[i].first) << what << ", beep " << i;
        // The pitch must match exactly, while the length may be off by one tick either way, so a
        // wanted 2 accepts 1 to 3.
        EXPECT_NEAR(beeps[i].ticks, wanted[i].second, 1.0) << what << ", beep " << i;
    }
}

// Each pair is a pitch in Hz and a length in ticks. This one marks arrival at the edge of a line,
// which arms the next press to leave the line.
constexpr std::pair<uint32_t, double> kEdgeBeep{254, 2};
// The lower pitch marks a move refused at the top or bottom of the review window.
constexpr std::pair<uint32_t, double> kLimitBeep{87, 1};
// Say all ends with the pitch of the edge beep at half its length.
constexpr std::pair<uint32_t, double> kEndBeep{254, 1};

class ReadingTest : public ::testing::Test {
protected:
    void SetUp() override { pc.clear_screen(); }
    int yaro_column() { return yaro_col(pc.resident.screen); }
    int yaro_line() { return yaro_row(pc.resident.screen); }
    ReviewPc pc;
};

TEST_F(ReadingTest, SayLineSpeaksTextOrNamesALineWithoutAny) {
    struct Case {
        const char* what;
        std::string line;
        std::string said;
    };
    // Box characters are dropped when the row also has text, while the blanks beside them stay. A
    // row with box characters and no text is named "graphic", and one with nothing but blanks is
    // "blank".
    const Case cases[] = {
        {"text", "hello world", "hello world "},
        {"an empty line", "", "blank"},
        {"box drawing and blanks", "\xC9\xCD\xCD\xBB  \xBA", "graphic"},
        {"box drawing only", std::string(80, '\xC4'), "graphic"},
        {"text between box sides", "\xBA name \xBA", " name  "},
    };
    for (const Case& c : cases) {
        // Without this the empty line, which writes no cells, would still find "hello world" on
        // row 3 from the case before it.
        pc.clear_screen();
        pc.write(3, 0, c.line);
        pc.yaro_at(3, 5);
        pc.run(command::kSayLine);
        EXPECT_EQ(pc.spoken(), Words{c.said}) << c.what;
    }
}

// The words are found by column: "x" is at 0, "(a+" at 4 to 6, "b);" at 7 to 9 and "3.14." at 19
// to 23. Columns 5 and 7 therefore fall in different words although no blank separates them; the
// break comes after the plus sign.
TEST_F(ReadingTest, SayWordSpeaksTheWordUnderTheCursorOrSpace) {
    pc.write(2, 0, "x = (a+b);   pi is 3.14.");
    struct Case {
        int column;
        std::string said;
    };
    const Case cases[] = {
        // The normalised forms of "x", "(a+", "b);" and "3.14.".
        {0, "x"},
        {1, " space "},
        {5, "( a+ "},
        {7, "b) ; "},
        {19, "3 point 1 4 . "},
        // The kept trailing blank, and a cell beyond the line's text.
        {24, " space "},
        {60, " space "},
    };
    for (const Case& c : cases) {
        pc.yaro_at(2, c.column);
        pc.run(command::kSayWord);
        EXPECT_EQ(pc.spoken(), Words{c.said}) << "column " << c.column;
    }
}

TEST_F(ReadingTest, SayWordOnA0xFFCellSpeaksItAsAGraphicCharacter) {
    // The literal is split because a hex escape takes every hex digit that follows it: "\xFFcd"
    // would be read as one escape. The 0xFF cell lands in column 2.
    pc.write(2, 0,
             "ab\xFF"
             "cd");
    pc.yaro_at(2, 2);
    pc.run(command::kSayWord);
    Words said = pc.spoken();
    // This has to be an ASSERT, since said[0] below is not valid on an empty list.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("graphic"), std::string::npos) << said[0];
}

TEST_F(ReadingTest, SayWordTwiceQuicklySpellsAndAThirdPressSpeaksItAgain) {
    pc.write(5, 0, "hello there");
    pc.yaro_at(5, 1);
    // Enough quiet time that the next press counts as a first one and not as the second half of a
    // double press.
    pc.pass_ticks(20);
    pc.run(command::kSayWordOrSpell);
    EXPECT_EQ(pc.spoken(), words({"hello"}));
    // The spoken() call between the presses lets at least four ticks go by, so the double press
    // still has to be recognised after that gap.
    pc.run(command::kSayWordOrSpell);
    EXPECT_EQ(pc.spoken(), words({"h", "e", "l", "l", "o"}));
    pc.run(command::kSayWordOrSpell);
    EXPECT_EQ(pc.spoken(), words({"hello"}));
    // Next word keeps spelling after a double press.
    pc.run(command::kSayWordOrSpell);
    // The presses alternate between word and spelling, so the fourth spells "hello" again, one
    // utterance for each of its five letters.
    EXPECT_EQ(pc.spoken().size(), 5u);
    // A move can leave follow-up tokens in the BIOS buffer or a command pending. run_through plays
    // these out as the hook and its pump would, whereas run stops after the move itself.
    pc.run_through(command::kNextWord);
    EXPECT_EQ(pc.spoken(), words({"t", "h", "e", "r", "e"}));
    pc.pass_ticks(20);
    pc.run(command::kSayWordOrSpell);
    EXPECT_EQ(pc.spoken(), words({"there"}));
}

TEST_F(ReadingTest, SayCharacterTwiceSpeaksItPhoneticallyAndNextCharacterStaysPhonetic) {
    pc.write(5, 0, "bc");
    pc.yaro_at(5, 0);
    pc.pass_ticks(20);
    pc.run(command::kSayCharacterOrPhonetic);
    EXPECT_EQ(pc.spoken(), words({"b"}));
    pc.run(command::kSayCharacterOrPhonetic);
    // The phonetic words are padded with blanks to eight characters: "baker" gets three and
    // "charlie" gets one.
    EXPECT_EQ(pc.spoken(), words({"baker   "}));
    pc.run_through(command::kNextCharacter);
    EXPECT_EQ(pc.spoken(), words({"charlie "}));
    EXPECT_EQ(yaro_column(), 1);
    // A slow press is plain again.
    pc.pass_ticks(20);
    pc.run(command::kSayCharacterOrPhonetic);
    EXPECT_EQ(pc.spoken(), words({"c"}));
}

// The path is row 23 columns 0, 4 and 7, then row 24 columns 0, 3 and past "last". Leaving a line
// takes two presses: the first stops after the last word with the edge beep, and the next one
// wraps or, on the bottom row, is refused.
TEST_F(ReadingTest, NextWordBeepsAtTheLastWordThenWrapsAndStopsOnTheBottomRow) {
    pc.write(23, 0, "one two   ");
    pc.write(24, 0, "   last");
    pc.yaro_at(23, 0);
    pc.run_through(command::kNextWord);
    EXPECT_EQ(pc.spoken(), words({"two"}));
    EXPECT_EQ(yaro_column(), 4);
    EXPECT_TRUE(pc.beeps().empty());

    // No word follows: the cursor goes after the last one, with the edge beep.
    pc.run_through(command::kNextWord);
    EXPECT_EQ(pc.spoken(), words({" space "}));
    // "two" fills columns 4 to 6, so the cursor stops at 7, on the first of the trailing blanks
    // and not at the end of them.
    EXPECT_EQ(yaro_column(), 7);
    expect_beeps(pc.beeps(), {kEdgeBeep}, "the edge");

    // The wrap lands on the next line's left column, blanks or not.
    pc.run_through(command::kNextWord);
    EXPECT_EQ(yaro_line(), 24);
    EXPECT_EQ(yaro_column(), 0);
    EXPECT_EQ(pc.spoken(), words({" space "}));

    pc.run_through(command::kNextWord);
    EXPECT_EQ(yaro_column(), 3);
    pc.run_through(command::kNextWord);
    expect_beeps(pc.beeps(), {kEdgeBeep}, "the bottom row's end");
    // Discards the speech so far and waits until the synthesizer has emptied its buffer. Tones are
    // counted separately, so this does not consume any beeps.
    pc.spoken();
    pc.run_through(command::kNextWord);
    EXPECT_EQ(yaro_line(), 24);
    expect_beeps(pc.beeps(), {kLimitBeep}, "the window's bottom");
    // The limit beep comes after five ticks of quiet.
}

// Column 8 lies inside "second", and the move goes to the start of the word before it. Because
// that is the first word of the line, the edge beep sounds on arrival and the next press may go to
// the row above.
TEST_F(ReadingTest, PriorWordGoesToTheFirstWordWithTheEdgeBeepThenToTheLastWordAbove) {
    pc.write(9, 0, "above the line  ");
    pc.write(10, 0, "first second");
    pc.yaro_at(10, 8);
    pc.run_through(command::kPriorWord);
    EXPECT_EQ(yaro_column(), 0);
    EXPECT_EQ(pc.spoken(), words({"first"}));
    expect_beeps(pc.beeps(), {kEdgeBeep}, "the line's start");

    pc.run_through(command::kPriorWord);
    EXPECT_EQ(yaro_line(), 9);
    // "line" starts at column 10 of "above the line  ". Going back lands on the last word and
    // skips the trailing blanks, whereas going forward lands on the left column even when it is
    // blank.
    EXPECT_EQ(yaro_column(), 10);
    EXPECT_EQ(pc.spoken(), words({"line"}));
    EXPECT_TRUE(pc.beeps().empty());
}

// Column 4 is the start of "words", so the first press reaches "top" at column 0 and arms the
// wrap. The second finds no row above in the window and leaves the cursor on row 0.
TEST_F(ReadingTest, PriorWordOnTheWindowsTopRowGivesTheLimitBeep) {
    pc.write(0, 0, "top words");
    pc.yaro_at(0, 4);
    pc.run_through(command::kPriorWord);
    expect_beeps(pc.beeps(), {kEdgeBeep}, "the start");
    pc.spoken();
    pc.run_through(command::kPriorWord);
    expect_beeps(pc.beeps(), {kLimitBeep}, "the top");
    EXPECT_EQ(yaro_line(), 0);
}

TEST_F(ReadingTest, NextCharacterBeepsAtTheRightEdgeThenWrapsAndSaysBottomAtTheEnd) {
    pc.write(23, 78, "yz");
    pc.write(24, 0, "q");
    pc.yaro_at(23, 79);
    // The cursor is already in column 79, so this press moves nothing: it beeps, speaks "z" again
    // and arms the wrap that the next press makes.
    pc.run_through(command::kNextCharacter);
    expect_beeps(pc.beeps(), {kEdgeBeep}, "the right edge");
    EXPECT_EQ(pc.spoken(), words({"z"}));
    pc.run_through(command::kNextCharacter);
    EXPECT_EQ(yaro_line(), 24);
    EXPECT_EQ(yaro_column(), 0);
    EXPECT_EQ(pc.spoken(), words({"q"}));

    pc.yaro_at(24, 79);
    pc.run_through(command::kNextCharacter);
    expect_beeps(pc.beeps(), {kEdgeBeep}, "the last cell");
    pc.spoken();
    pc.run_through(command::kNextCharacter);
    // At the end of the window a character move says so in words and then speaks the cell it
    // stayed on, here a blank.
    EXPECT_EQ(pc.spoken(), words({"bottom", " space "}));
}

// This mirrors the right edge: the first press at column 0 beeps and repeats the character, and
// the second would go up a row but is stopped by the window's top.
TEST_F(ReadingTest, PriorCharacterSaysTopAtTheWindowsFirstCell) {
    pc.write(0, 0, "a");
    pc.yaro_at(0, 0);
    pc.run_through(command::kPriorCharacter);
    expect_beeps(pc.beeps(), {kEdgeBeep}, "the left edge");
    EXPECT_EQ(pc.spoken(), words({"a"}));
    pc.run_through(command::kPriorCharacter);
    EXPECT_EQ(pc.spoken(), words({"top", "a"}));
    EXPECT_EQ(yaro_line(), 0);
}

TEST_F(ReadingTest, LineMovesStopAtTheWindowWithTheLimitBeep) {
    pc.write(4, 0, "four");
    pc.write(5, 0, "five");
    ScreenModel& screen = pc.resident.screen;
    // Both bounds are inclusive: row 4 refuses to go up, while row 5 can still be reached and
    // read.
    screen.window_top = 4;
    screen.window_bottom = 5;
    pc.yaro_at(4, 0);
    pc.run_through(command::kPriorLine);
    expect_beeps(pc.beeps(), {kLimitBeep}, "the window's top");
    EXPECT_EQ(pc.spoken(), words({"four "}));
    pc.run_through(command::kNextLine);
    EXPECT_EQ(pc.spoken(), words({"five "}));
    EXPECT_EQ(yaro_line(), 5);
    // The YARO cursor is shown on the hardware cursor.
    EXPECT_EQ(pc.crtc_cursor(), 5 * 80);
}

// The same refused move has two outcomes, chosen by whether a say all has already stopped at the
// bottom. Before that, move_failed is set and no beep sounds; afterwards the limit beep sounds and
// move_failed is 0. The line is spoken again in both cases.
TEST_F(ReadingTest, NextLineOnTheBottomRowIsSilentUntilASayAllHasStoppedThere) {
    pc.write(4, 0, "four");
    pc.write(5, 0, "five");
    ScreenModel& screen = pc.resident.screen;
    screen.window_top = 4;
    screen.window_bottom = 5;
    pc.yaro_at(5, 0);
    pc.run_through(command::kNextLine);
    EXPECT_TRUE(pc.beeps().empty()) << "no say all has stopped yet";
    EXPECT_NE(pc.resident.reading.move_failed, 0) << "a failed advance, as say all's own";
    EXPECT_EQ(pc.spoken(), words({"five "}));
    EXPECT_EQ(yaro_line(), 5);

    // Starting on the window's last row, say all reads that one line and ends there. This leaves
    // say_all_failures at 0xFF, the state the presses below depend on.
    pc.run_through(command::kSayAll);
    EXPECT_EQ(pc.spoken(), words({"five "}));
    expect_beeps(pc.beeps(), {kEndBeep}, "say all ends at the window's bottom");
    EXPECT_EQ(pc.resident.reading.say_all_failures, 0xFF);

    // Two presses show that the first refused move does not use up the state left by say all.
    for (int press = 0; press < 2; ++press) {
        pc.run_through(command::kNextLine);
        expect_beeps(pc.beeps(), {kLimitBeep}, "the window's bottom after a say all");
        EXPECT_EQ(pc.resident.reading.move_failed, 0);
        EXPECT_EQ(pc.spoken(), words({"five "}));
    }
    EXPECT_EQ(yaro_line(), 5);
}

// "frame text" fills columns 10 to 19, so End goes to 20, just after it, and not to the window's
// right side at 30. Home goes to the window's left column. The pages go to its top and bottom
// rows, 6 and 9, and not to those of the screen.
TEST_F(ReadingTest, HomeEndAndPagesStayInTheWindowAndSayTheirLabels) {
    pc.write(8, 10, "frame text   ");
    ScreenModel& screen = pc.resident.screen;
    screen.window_top = 6;
    screen.window_bottom = 9;
    screen.window_left = 10;
    screen.window_right = 30;
    pc.yaro_at(8, 15);
    pc.run(command::kEndOfLine);
    EXPECT_EQ(yaro_column(), 20);
    pc.run(command::kStartOfLine);
    EXPECT_EQ(yaro_column(), 10);
    pc.run(command::kPageUp);
    EXPECT_EQ(yaro_line(), 6);
    pc.run(command::kPageDown);
    EXPECT_EQ(yaro_line(), 9);
    // Nothing has called spoken() since the start of the test, so the labels of all four commands
    // are collected here in order.
    EXPECT_EQ(pc.spoken(), words({"end ", "home ", "page up ", "page down "}));
}

TEST_F(ReadingTest, SayUpToAndFromTheCursor) {
    pc.write(7, 0, "    alpha beta");
    struct Case {
        uint8_t command;
        int column;
        std::string said;
    };
    // "alpha" is at columns 4 to 8 and "beta" at 10 to 13. Up to column 9 gives columns 0 to 8
    // with the leading blanks kept. From column 40 there are just blanks, spoken as "blank".
    const Case cases[] = {
        {command::kSayUpToCursor, 0, "blank"},     {command::kSayUpToCursor, 3, " blank "},
        {command::kSayUpToCursor, 9, "    alpha"}, {command::kSayFromCursor, 10, "beta "},
        {command::kSayFromCursor, 40, "blank"},
    };
    for (const Case& c : cases) {
        pc.yaro_at(7, c.column);
        pc.run(c.command);
        EXPECT_EQ(pc.spoken(), Words{c.said}) << "column " << c.column;
    }
}

TEST_F(ReadingTest, ReadLineOneReadsPageZeroWhateverPageIsShown) {
    pc.write(0, 0, "page zero top");
    // Page 1 starts 4096 bytes after page 0, so both texts are in video memory at once and the
    // spoken one shows which page was read.
    pc.write(0, 0, "page one top", 0x07, 1);
    pc.write(24, 0, "\x01 bottom \xC4\xC4");
    // Changes the BIOS record of the shown page, the value that a command following the visible
    // page would go by.
    pc::bios::write8(pc.machine.memory, pc::bios::kActivePage, 1);
    pc.yaro_at(12, 3);
    pc.run(command::kReadLineOne);
    pc.run(command::kReadLineTwentyFive);
    Words said = pc.spoken();
    ASSERT_EQ(said.size(), 2u);
    // The checks look for a part of the text and leave the exact blanks and padding around it
    // open.
    EXPECT_NE(said[0].find("page zero top"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("bottom"), std::string::npos) << said[1];
    EXPECT_EQ(said[1].find("graphic"), std::string::npos) << "the trim drops graphics: " << said[1];

    pc.write(0, 0, std::string(80, ' '));
    pc.run(command::kReadLineOne);
    EXPECT_EQ(pc.spoken(), words({"blank"}));
}

TEST_F(ReadingTest, SayAllReadsToTheWindowsBottomRowAndEndsWithTheEndBeep) {
    pc.write(21, 0, "line 22");
    pc.write(22, 0, "line 23");
    pc.write(24, 0, "line 25");
    pc.yaro_at(21, 4);
    // A line can take two rounds of run_through, one to hand over the pending command and one to
    // run it. Its limit of 16 rounds therefore bounds how many rows a test can read this way.
    pc.run_through(command::kSayAll);
    Words said = pc.spoken();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[2], "blank");
    EXPECT_EQ(yaro_line(), 24);
    expect_beeps(pc.beeps(), {kEndBeep}, "the end of say all");
    EXPECT_FALSE(say_all_holds_mute(pc.resident));
    EXPECT_EQ(pc.resident.settings.general.interruptable_speech_pad.get(), 1) << "put back";
}

TEST_F(ReadingTest, SayAllStopsWithTheEndBeepWhenAnotherKeyIsPressed) {
    for (int row = 0; row < 25; ++row) pc.write(row, 0, "row " + std::to_string(row + 1));
    pc.yaro_at(0, 0);
    // Each call reads a line and leaves itself pending.
    pc.run(command::kSayAll);
    EXPECT_EQ(pc.resident.reading.pending_command, 0x55FF);
    pc.run(command::kSayAll);
    pc.resident.command_pass.last_make_code = 0x1E;  // the A key
    pc.run(command::kSayAll);
    EXPECT_EQ(pc.spoken().size(), 2u);
    expect_beeps(pc.beeps(), {kEndBeep}, "stopped by a key");
    EXPECT_EQ(pc.resident.reading.pending_command, 0);
    EXPECT_FALSE(say_all_holds_mute(pc.resident));
}

TEST_F(ReadingTest, SayAllWithSpeechOffClicksALineAndTurnsSpeechOnWhenStopped) {
    pc.yaro_at(21, 0);
    pc.resident.synth.speech_on = 0;
    pc.run(command::kSayAll);
    pc.run(command::kSayAll);
    EXPECT_TRUE(say_all_holds_mute(pc.resident));
    pc.resident.command_pass.last_make_code = 0x39;  // Space
    pc.run(command::kSayAll);
    std::vector<Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 3u);
    // The pitch falls a step a line: 500 - 15 x the line's count.
    EXPECT_EQ(beeps[0].hz, 485u);
    EXPECT_EQ(beeps[1].hz, 470u);
    EXPECT_LT(beeps[0].ticks, 0.5);
    EXPECT_EQ(beeps[2].hz, 254u) << "the end beep";
    EXPECT_NE(pc.resident.synth.speech_on, 0);
    EXPECT_TRUE(pc.spoken().empty());
}

TEST_F(ReadingTest, HelpModeNamesTheCommandAndDoesNothingElse) {
    pc.write(3, 0, "text");
    pc.yaro_at(3, 0);
    pc.resident.modes.help_mode_flag = 0xFF;
    pc.run(command::kSayLine);
    pc.run(command::kNextLine);
    EXPECT_EQ(pc.spoken(), words({"say line ", "next line "}));
    EXPECT_EQ(yaro_line(), 3);
    // A next line that really ran could leave work pending for the pump; in help mode nothing may
    // be left over.
    EXPECT_EQ(pc.resident.reading.pending_command, 0);
}

// Lists the words waiting in the BIOS ring buffer, next to be read first, without taking them out.
// A second call sees the same words unless key_take has run in between. Equal head and tail mean
// an empty buffer.
std::vector<uint16_t> buffer_words(ReviewPc& pc) {
    std::vector<uint16_t> out;
    const pc::Memory& memory = pc.machine.memory;
    uint16_t head = pc::bios::read16(memory, pc::bios::kKeyboardHead);
    uint16_t tail = pc::bios::read16(memory, pc::bios::kKeyboardTail);
    while (head != tail) {
        out.push_back(memory.read16(pc::bios::address(head)));
        // The buffer is a ring of two-byte words, so the offset after the last word goes back to
        // the start.
        head = static_cast<uint16_t>(
            head + 2 == pc::bios::kKeyboardBufferEnd ? pc::bios::kKeyboardBuffer : head + 2);
    }
    return out;
}

// Row 6 holds three runs of attribute: 07h at columns 0 to 5, 70h at 6 to 15 and 07h from 16 on.
// With field mode set, these runs take the place of words. The cursor starts inside the middle
// one.
class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc.clear_screen();
        pc.write(6, 0, "Name: ");
        pc.write(6, 6, "John Smith", 0x70);
        pc.write(6, 16, "  Age: 42");
        pc.resident.settings.general.field_mode = 0xFF;
        pc.yaro_at(6, 8);
    }
    ReviewPc pc;
};

TEST_F(FieldsTest, SayWordSpeaksTheRunOfOneAttribute) {
    pc.run(command::kSayWord);
    EXPECT_EQ(pc.spoken(), Words{"John Smith"});
}

TEST_F(FieldsTest, WordMovesGoFieldByFieldAndDoNotWrap) {
    pc.run_through(command::kNextWord);
    EXPECT_EQ(yaro_col(pc.resident.screen), 16);
    pc.spoken();
    pc.run_through(command::kPriorWord);
    EXPECT_EQ(yaro_col(pc.resident.screen), 6);
    EXPECT_EQ(pc.spoken(), Words{"John Smith"});
    pc.run_through(command::kPriorWord);
    EXPECT_EQ(yaro_col(pc.resident.screen), 0);
    pc.spoken();
    std::vector<testing::Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].hz, 254u) << "the edge";
    // Armed, a field move does not wrap: a low tick and nothing else.
    pc.run(command::kWordLeft);
    beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].hz, 87u);
    EXPECT_EQ(yaro_row(pc.resident.screen), 6);
}

TEST(MenuReading, WithTheMenuOpenTheReadingCommandsReadTheSelectedItem) {
    ReviewPc pc;
    pc.clear_screen();
    pc.write(0, 0, "\xC9" + std::string(78, '\xCD') + "\xBB", 0x0C);
    pc.write(1, 0, "\xBA Voice  Speech  Exit" + std::string(58, ' ') + "\xBA", 0x0C);
    pc.write(1, 9, "Speech", 0x40);
    pc.write(2, 0, "\xBA Change how the speech sounds" + std::string(48, ' ') + "\xBA", 0x0C);
    pc.write(3, 0, "\xC8" + std::string(78, '\xCD') + "\xBC", 0x0C);
    pc.set_pc_cursor(1, 9);
    MenuFrame& frame = pc.resident.menus.frame;
    frame.position = 8;
    frame.length = 6;
    frame.hot_letter = 'S';
    pc.resident.menu_session.open = 0xFF;

    pc.run(command::kSayCharacter);
    pc.run(command::kSayWord);
    pc.run(command::kSayLine);
    EXPECT_EQ(pc.spoken(), (Words{"S", "Speech", "Speech", "Change how the speech sounds"}));

    // The moves are keys for the menu.
    pc.run(command::kLineDown);
    pc.run(command::kWordRight);
    pc.run(command::kCharacterLeft);
    EXPECT_EQ(buffer_words(pc), (std::vector<uint16_t>{0x4B00, 0x7400, 0x5000}));
}

TEST(PcCursorWords, PriorWordWrapsByRoutingToTheLastWordOfTheLineAbove) {
    ReviewPc pc;
    pc.clear_screen();
    pc.write(4, 0, "the line above  ");
    pc.write(5, 0, "first second");
    pc.set_pc_cursor(5, 0);
    pc.resident.reading.prior_wrap = 0xFF;
    pc.run(command::kWordLeft);
    const RouteState& route = pc.resident.route;
    EXPECT_NE(route.route_active, 0);
    EXPECT_EQ(route.route_kind, kRouteLinear);
    EXPECT_EQ(route.route_target_row, 4);
    EXPECT_EQ(route.route_target_column, 9);
    EXPECT_EQ(pc.resident.reading.prior_wrap, 0);
    EXPECT_EQ(pc.resident.screen.video_state.cursor[0].get(), 0x0500) << "put back";
    EXPECT_EQ(pc.resident.command_pass.continue_flag, 0) << "the hook routes at once";
}

TEST(EditingKeys, BackspaceSaysTheCharacterItRemovesAndDeleteSaysTheOneThatComes) {
    ReviewPc pc;
    pc.clear_screen();
    pc.write(3, 0, "hello");
    pc.set_pc_cursor(3, 5);
    pc.run(command::kBackspace);
    // The cursor is at column 5, just after the word, so the character about to go is the "o" in
    // column 4. It is read before the application gets the key.
    EXPECT_EQ(pc.spoken(), Words{"o"});
    EXPECT_EQ(buffer_words(pc), std::vector<uint16_t>{0x0E08});
    EXPECT_NE(pc.resident.screen.pc_saved, 0);
    EXPECT_EQ(pc.crtc_cursor(), 3 * 80 + 5) << "the hardware cursor stays";
    // Takes the Backspace key out, so that the next check sees just what Delete leaves.
    key_take(pc.resident);

    pc.run(command::kDelete);
    // The Delete key comes first and a command token follows it, so the token is reached after the
    // application has taken the key and closed the gap.
    EXPECT_EQ(buffer_words(pc), (std::vector<uint16_t>{0x5300, 0x26FF}));
}

TEST(Labels, QuietModeKeepsTheLabelsOfHomeAndEndUnspoken) {
    ReviewPc pc;
    pc.clear_screen();
    pc.yaro_at(2, 5);
    pc.resident.modes.no_interrupt_mode = 0xFF;
    pc.run(command::kStartOfLine);
    EXPECT_TRUE(pc.spoken().empty());
    EXPECT_EQ(yaro_col(pc.resident.screen), 0);
    pc.resident.modes.no_interrupt_mode = 0;
    pc.run(command::kPageDown);
    EXPECT_EQ(pc.spoken(), Words{"page down "});
    // With the PC cursor they are keys for the application, without a label.
    set_yaro_active(pc.resident, false);
    pc.run(command::kPageDown);
    EXPECT_TRUE(pc.spoken().empty());
    EXPECT_EQ(buffer_words(pc), std::vector<uint16_t>{0x5100});
}

// A pending command moves to the BIOS buffer when no echo text is waiting and, under emulation,
// the screen has been quiet for long enough. Captured text holds it back even 20 ticks after the
// last write. Without emulation the age of the write does not matter, as the first case shows with
// 0 ticks.
TEST(PendingReading, TheKeyboardHookHandsItOverOnlyOnceScreenEchoHasNothingPending) {
    struct Case {
        const char* what;
        uint8_t text_pending;
        bool emulation;
        int ticks_since_write;
        bool handed_over;
    };
    const Case cases[] = {
        {"nothing pending", 0, false, 0, true},
        {"captured text", kTextCaptured, false, 20, false},
        {"a closed word not yet spoken", kTextClosed, false, 20, false},
        {"emulation, screen busy", 0, true, 3, false},
        {"emulation, screen quiet", 0, true, 15, true},
    };
    for (const Case& c : cases) {
        ReviewPc pc;
        EchoState& echo = pc.resident.echo;
        echo.text_pending = c.text_pending;
        pc.resident.mode_state.emulation = c.emulation ? kEmulationOn : 0;
        // The tick word is 16 bits wide and the difference wraps with it: at tick 2, a write 15
        // ticks ago is stored as 65523 and still measures as 15.
        echo.last_write_time = static_cast<uint16_t>(tick_word(pc.resident) - c.ticks_since_write);
        set_pending_command(pc.resident, command::kSayLine);
        macro_pump(pc.resident);
        std::vector<uint16_t> handed = c.handed_over
                                           ? std::vector<uint16_t>{command::kSayLine << 8 |
                                                                   kCommandMarker}
                                           : std::vector<uint16_t>{};
        EXPECT_EQ(buffer_words(pc), handed) << c.what;
        // A command that is held back must stay pending, so that a later pump can hand it over.
        EXPECT_EQ(pc.resident.reading.pending_command == 0, c.handed_over) << c.what;
    }
}

}  // namespace
}  // namespace controller
