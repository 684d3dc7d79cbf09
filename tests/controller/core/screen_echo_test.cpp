// Screen echo through the video hook on INT 10h: what a program writes with
// the BIOS, cut into words and spoken, the rest after the quiet delay, the
// repeat filter, the typed keys it skips, speech off and a full ring, and
// the private function 90h.

#include "controller/core/screen_echo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/review/frames.h"
#include "controller/review/screen_model.h"
#include "pc/bios_video.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::ReviewPc;
using Words = std::vector<std::string>;

class ScreenEcho : public ::testing::Test {
public:
    void SetUp() override {
        pc.install_video_hook();
        pc.clear_screen();
    }

    pc::Registers video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::Cpu& cpu = pc.machine.cpu;
        pc::Registers saved = cpu.regs;
        cpu.regs.ax = ax;
        cpu.regs.bx = bx;
        cpu.regs.cx = cx;
        cpu.regs.dx = dx;
        cpu.interrupt(pc::kVideoInterrupt);
        pc::Registers out = cpu.regs;
        cpu.regs = saved;
        return out;
    }
    void set_cursor(int row, int column) {
        video(pc::video::kSetCursor << 8, 0, 0, static_cast<uint16_t>(row << 8 | column));
    }
    // Function 0Ah at the cursor, then the cursor one column on, as a
    // program writing a word does.
    void write_at(int row, int column, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            set_cursor(row, column + static_cast<int>(i));
            video(static_cast<uint16_t>(pc::video::kWriteChar << 8 | static_cast<uint8_t>(text[i])),
                  0, 1);
        }
    }
    // Teletype output, as DOS writes to the console.
    void teletype(const std::string& text) {
        for (char c : text)
            video(static_cast<uint16_t>(pc::video::kTeletype << 8 | static_cast<uint8_t>(c)));
    }
    // The program waits for a key: the keyboard hook's passes flush screen
    // echo whenever the screen has been quiet long enough.
    void keyboard_hook_waits(uint32_t ticks) {
        pc::Clocks until = pc.machine.now() + ticks * pc::kClocksPerTick;
        while (pc.machine.now() < until) {
            if (screen_quiet(pc.resident)) echo_flush(pc.resident);
            pc.machine.idle();
        }
    }
    // What the synthesizer has received so far, as it arrived.
    std::string received() {
        pc.settle();
        const auto& bytes = pc.synth.received().pending();
        std::string out(bytes.begin(), bytes.end());
        pc.synth.received().clear();
        return out;
    }

    ReviewPc pc;
};

TEST_F(ScreenEcho, Function90hAnswersTheServiceVectorWithoutTheBios) {
    pc.resident.service.service_vector = 0x63;
    uint16_t cursor = pc::bios::read16(pc.machine.memory, pc::bios::kCursorPositions);
    pc::Registers out = video(0x9000 | 'x', 0x0007, 5);
    EXPECT_EQ(out.ah(), 0x63);
    EXPECT_EQ(pc.machine.memory.read8(pc.cell(0, 0)), ' ') << "nothing written";
    EXPECT_EQ(pc::bios::read16(pc.machine.memory, pc::bios::kCursorPositions), cursor);
}

TEST_F(ScreenEcho, AWordIsSentWhenItsBlankIsWrittenAndTheRestAfterTheQuietDelay) {
    write_at(3, 0, "hello");
    // The start of a run is a separator of its own: an empty word, a blank.
    EXPECT_EQ(received(), " \r");
    write_at(3, 5, " world");
    // Ten ticks and the four it takes to look: still short of the delay.
    keyboard_hook_waits(10);
    EXPECT_EQ(received(), "hello ") << "sent at once, without a carriage return";
    keyboard_hook_waits(3);
    EXPECT_EQ(received(), "world \r");
    EXPECT_EQ(pc.spoken(), Words{"hello world "});
    keyboard_hook_waits(20);
    EXPECT_TRUE(pc.spoken().empty());
    EXPECT_EQ(pc.machine.memory.read8(pc.cell(3, 6)), 'w') << "the BIOS wrote it";
}

TEST_F(ScreenEcho, WritesThatAreNotSideBySideAreWordsOfTheirOwn) {
    // The same word at the same place twice: every character a word.
    for (int pass = 0; pass < 2; ++pass) {
        for (char c : std::string("ab")) {
            set_cursor(4, 0);
            video(static_cast<uint16_t>(pc::video::kWriteChar << 8 | c), 0, 1);
        }
    }
    keyboard_hook_waits(20);
    EXPECT_EQ(pc.spoken(), (Words{"a ", "b ", "a ", "b "}));
}

TEST_F(ScreenEcho, TheRepeatFilterThinsARunOfSeparatorsButNotAWord) {
    teletype("go **********");
    keyboard_hook_waits(20);
    EXPECT_EQ(pc.spoken(), (Words{"go * ", "* ", "* "}));
    pc.resident.settings.general.repeat_filter = 5;
    teletype("\r\n*******");
    keyboard_hook_waits(20);
    EXPECT_EQ(pc.spoken().size(), 5u);
    teletype("\r\n---------- x");
    keyboard_hook_waits(20);
    EXPECT_EQ(pc.spoken(), Words{"- - - - -  x "}) << "one word, thinned by the text rules";
}

TEST_F(ScreenEcho, AKeyTheProgramEchoesIsSkippedOnce) {
    pc.resident.keyboard.typed_count = 1;
    teletype("ab ");
    keyboard_hook_waits(20);
    // The blank the flush adds after the complete word is spoken with it.
    EXPECT_EQ(pc.spoken(), Words{"b  "});
    EXPECT_EQ(pc.resident.keyboard.typed_count, 0);
}

TEST_F(ScreenEcho, WithSpeechOffABurstGivesOneBeepAndNothingLater) {
    pc.resident.synth.speech_on = 0;
    teletype("a burst of output that nobody hears\r\nand more of it\r\n");
    keyboard_hook_waits(40);
    std::vector<testing::Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].hz, 254u);
    EXPECT_NEAR(beeps[0].ticks, 1, 0.9);
    pc.resident.synth.speech_on = 0xFF;
    keyboard_hook_waits(40);
    EXPECT_TRUE(pc.spoken().empty());
    EXPECT_TRUE(pc.beeps().empty());
}

TEST_F(ScreenEcho, OffOrInAMenuNothingIsCapturedAndThePcCursorIsLeftAlone) {
    pc.resident.screen.pc_saved = 0xFF;
    pc.resident.settings.general.screen_echo = 0;
    teletype("unheard words ");
    EXPECT_NE(pc.resident.screen.pc_saved, 0) << "only with screen echo on";
    pc.resident.settings.general.screen_echo = 1;
    pc.resident.menu_session.open = 0xFF;
    teletype("menu words ");
    pc.resident.menu_session.open = 0;
    keyboard_hook_waits(20);
    EXPECT_TRUE(pc.spoken().empty());
    EXPECT_TRUE(pc.beeps().empty());
    teletype("x");
    EXPECT_EQ(pc.resident.screen.pc_saved, 0) << "the program uses the screen itself";
}

TEST_F(ScreenEcho, EmulationModeDoesAtMostOneStepACallAndKeepsWritingWhileHeld) {
    pc.resident.mode_state.emulation = 0xFFFF;
    // The synthesizer holds the line: a normal-mode write would wait.
    pc.resident.serial.hold_flag = 0xFF;
    const pc::Clocks before = pc.machine.now();
    std::string text;
    for (int i = 0; i < 15; ++i) text += "word ";  // one row: no separator for a new row
    teletype(text);
    EXPECT_LT(pc.machine.now() - before, pc::kClocksPerTick) << "the program was not held up";
    EXPECT_EQ(received(), "");
    pc.resident.serial.hold_flag = 0;
    keyboard_hook_waits(200);
    Words said = pc.spoken();
    std::string all;
    for (const std::string& s : said) all += s;
    EXPECT_EQ(all, text + " ")
        << "spoken afterwards from the keyboard hook, with the flush's blank";
}

// A program writes words, the last without a blank after it, and at once
// asks for a key: what the synthesizer has received five ticks later, well
// within the quiet delay.
std::string said_after_an_ask(ScreenEcho& test, uint8_t terminal_session) {
    test.pc.resident.mode_state.emulation = 0xFFFF;
    test.pc.resident.mode_state.terminal_session = terminal_session;
    test.teletype("hello world");
    echo_key_asked(test.pc.resident);
    test.keyboard_hook_waits(5);
    return test.received();
}

TEST_F(ScreenEcho, InATerminalSessionTheProgramAskingForAKeyEndsTheQuietDelay) {
    std::string received = said_after_an_ask(*this, 1);
    EXPECT_TRUE(received.ends_with("hello world \r")) << received;
}

TEST_F(ScreenEcho, WithoutTheTerminalSessionTheLastWordWaitsForTheQuietDelay) {
    std::string received = said_after_an_ask(*this, 0);
    EXPECT_EQ(received.find("world"), std::string::npos) << received;
}

TEST_F(ScreenEcho, InATerminalSessionTheWaitingProgramsScreenIsSentInOnePass) {
    pc.resident.mode_state.emulation = 0xFFFF;
    pc.resident.mode_state.terminal_session = 1;
    teletype("alpha bravo charlie delta echo foxtrot");
    received();
    // One pass of the keyboard hook, as one key-status call makes.
    echo_key_asked(pc.resident);
    echo_flush(pc.resident);
    std::string all;
    for (const std::string& said : pc.spoken()) all += said;
    EXPECT_EQ(all, "alpha bravo charlie delta echo foxtrot ");
}

TEST_F(ScreenEcho, InATerminalSessionAWriteAfterTheAskWaitsForTheNextAsk) {
    pc.resident.mode_state.emulation = 0xFFFF;
    pc.resident.mode_state.terminal_session = 1;
    echo_key_asked(pc.resident);
    EXPECT_TRUE(screen_quiet(pc.resident));
    teletype("more");
    EXPECT_FALSE(screen_quiet(pc.resident)) << "drawn after the program asked";
    echo_key_asked(pc.resident);
    EXPECT_TRUE(screen_quiet(pc.resident));
}

// A screenful captured while the synthesizer holds the line, then a key
// read: whether the key silenced the synthesizer, and what is said of the
// screenful afterwards.
struct AfterTheKey {
    bool silenced = false;
    std::string said;
};
AfterTheKey key_read_during_a_screenful(ScreenEcho& test, uint8_t terminal_session) {
    ReviewPc& pc = test.pc;
    pc.resident.mode_state.emulation = 0xFFFF;
    pc.resident.mode_state.terminal_session = terminal_session;
    pc.resident.serial.hold_flag = 0xFF;
    test.teletype("alpha bravo charlie delta echo foxtrot ");
    test.received();
    echo_drop_for_key(pc.resident);
    AfterTheKey after;
    after.silenced = test.received().find('\x18') != std::string::npos;
    pc.resident.serial.hold_flag = 0;
    test.keyboard_hook_waits(100);
    for (const std::string& said : pc.spoken()) after.said += said;
    return after;
}

TEST_F(ScreenEcho, InATerminalSessionAKeyReadDropsWhatWasStillToBeSaid) {
    AfterTheKey after = key_read_during_a_screenful(*this, 1);
    EXPECT_TRUE(after.silenced);
    EXPECT_EQ(after.said.find("foxtrot"), std::string::npos) << after.said;
}

TEST_F(ScreenEcho, WithoutTheTerminalSessionAKeyReadLeavesTheRestToBeSaid) {
    AfterTheKey after = key_read_during_a_screenful(*this, 0);
    EXPECT_FALSE(after.silenced);
    EXPECT_NE(after.said.find("foxtrot"), std::string::npos) << after.said;
}

TEST_F(ScreenEcho, AFullRingDropsTheRestSpeaksWhatItHeldThenBeeps) {
    pc.resident.mode_state.emulation = 0xFFFF;
    pc.resident.serial.hold_flag = 0xFF;
    std::string text;
    for (int i = 0; i < 700; ++i) text += "ab ";  // 2100 characters
    teletype(text);
    EXPECT_NE(pc.resident.echo.overflow, 0);
    pc.resident.serial.hold_flag = 0;
    keyboard_hook_waits(600);
    Words said = pc.spoken();
    std::string all;
    for (const std::string& s : said) all += s;
    EXPECT_LT(all.size(), text.size());
    EXPECT_GT(all.size(), 2000u);
    std::vector<testing::Beep> beeps = pc.beeps();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].hz, 254u);
    EXPECT_EQ(pc.resident.echo.overflow, 0);
}

TEST_F(ScreenEcho, WritesIntoASilentFrameAreNotSpoken) {
    FrameRecord& frame = pc.resident.settings.frame_table[3];
    frame = FrameRecord{3, 5, 10, 6, 29, kFrameSilent};
    frame_paint(pc.resident, 3);
    write_at(5, 10, "hidden words");
    write_at(6, 29, "x");
    write_at(7, 10, "heard");
    write_at(5, 30, "too");
    keyboard_hook_waits(20);
    EXPECT_EQ(pc.spoken(), (Words{"heard ", "too "}));
    EXPECT_EQ(pc.machine.memory.read8(pc.cell(5, 10)), 'h') << "the BIOS still wrote it";
}

}  // namespace
}  // namespace controller
