// The front end on a pseudo-terminal standing in for the user's: keys typed
// there reach the PC keyboard's port as makes and breaks, the PC's screen
// appears there, virtual time keeps to real time, and the terminal is left
// as it was found.

#include "host/terminal/frontend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "apps/bridge/terminal_screen.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/cp437.h"
#include "pc/fault.h"
#include "pc/keyboard_controller.h"
#include "pc/post.h"

namespace host {
namespace {

// The CPU time this thread has used: a machine that sleeps between its
// ticks uses little of the real time that passes, however busy the host.
std::chrono::duration<double> thread_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

using Clock = std::chrono::steady_clock;

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        winsize size{};
        size.ws_row = kTerminalRowsNeeded;
        size.ws_col = kScreenColumns;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        // Without O_NONBLOCK the loop in read_screen() would hang once the front end had nothing
        // more to show.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        // Taken before Terminal is opened, so the quit test compares against settings it has had
        // no chance to change.
        tcgetattr(slave_, &before_);
        std::string error;
        terminal_ = Terminal::open(slave_, slave_, error);
        ASSERT_TRUE(terminal_) << error;
        pc::post(machine_);
        // With the interrupt flag clear the processor holds off the keyboard and timer interrupts.
        machine_.cpu.set_interrupt_flag(true);
        // What the keyboard controller hands INT 09h, byte by byte.
        pc::FarPtr bios = machine_.cpu.vector(pc::kKeyboardInterrupt);
        pc::FarPtr hook = code_.add(
            "test INT 09h",
            [this, bios] {
                scan_codes_.push_back(machine_.ports.in(pc::kKeyboardData));
                scan_times_.push_back(machine_.now());
                machine_.cpu.interrupt_to(bios);
            },
            pc::NativeExit::kIret);
        // The BIOS vector had to be read before this: read afterwards it would be the hook itself,
        // and a key would recurse.
        machine_.cpu.set_vector(pc::kKeyboardInterrupt, hook);
    }
    // Users go before what they use: the front end was built on the terminal, and the terminal on
    // the slave descriptor.
    void TearDown() override {
        front_end_.reset();
        terminal_.reset();
        close(slave_);
        close(master_);
    }

    void start(KeyProtocol protocol) {
        terminal_->enter(protocol);
        front_end_ = std::make_unique<FrontEnd>(*terminal_, captions_);
        machine_.set_idle_handler(front_end_.get());
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Runs the machine's idle points, reading what the terminal shows, until
    // `done` or a second of real time.
    bool idle_until(const std::function<bool()>& done) {
        auto deadline = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < deadline) {
            machine_.idle();
            read_screen();
            if (done()) return true;
        }
        return false;
    }
    void read_screen() {
        char chunk[4096];
        for (ssize_t n; (n = read(master_, chunk, sizeof chunk)) > 0;) {
            shown_.feed(std::string_view(chunk, size_t(n)));
            raw_output_.append(chunk, size_t(n));
        }
    }
    std::string shown_row(int row, int count = kScreenColumns) {
        std::string text;
        for (int column = 0; column < count; ++column)
            text += static_cast<char>(
                pc::cp437_from_unicode(shown_.cell(row, column).character).value_or('?'));
        return text;
    }

    int master_ = -1;
    int slave_ = -1;
    termios before_{};
    pc::Machine machine_;
    // Must stay declared after machine_, whose natives it is constructed from.
    pc::CodeArea code_{machine_.natives, {0x6000, 0}, 0x100};
    synth::CaptionSink captions_;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<FrontEnd> front_end_;
    std::vector<uint8_t> scan_codes_;
    std::vector<pc::Clocks> scan_times_;  // when each scan code was read
    apps::bridge::TerminalScreen shown_{kTerminalRowsNeeded, kScreenColumns};
    std::string raw_output_;
};

// This scheme sends no releases, so the front end makes them up. A break is the make with bit 7
// set: keypad 0 goes down as 0x52 and comes up as 0xD2, only after keypad 8 has come and gone. The
// capital A is wrapped in a Shift of its own, 0x2A to 0xAA.
TEST_F(FrontEndTest, FallbackKeysReachThePcKeyboardAsMakesAndBreaks) {
    start(KeyProtocol::kFallback);
    // Keypad 0 latched over keypad 8 (say line), then Shift+A.
    type("\x1bOp\x1bOxA");
    EXPECT_TRUE(idle_until([&] { return scan_codes_.size() >= 8; }));
    EXPECT_EQ(scan_codes_, (std::vector<uint8_t>{0x52, 0x48, 0xC8, 0xD2, 0x2A, 0x1E, 0x9E, 0xAA}));
    EXPECT_NE(raw_output_.find("\x1b="), std::string::npos)
        << "application keypad mode was not asked for";
}

TEST_F(FrontEndTest, KittyKeysReachThePcKeyboardAsTheyCome) {
    start(KeyProtocol::kKitty);
    // Keypad 0 held down over keypad 8, and Alt pressed alone; then a
    // grey key, with its prefix.
    type(
        "\x1b[57399u\x1b[57407u\x1b[57407;1:3u\x1b[57399;1:3u\x1b[57443;3u\x1b[57443;1:3u\x1b[1;"
        "1B\x1b[1;1:3B");
    // Ten bytes for four keys: two each for keypad 0, keypad 8 and Alt, and four for grey Down,
    // whose E0 prefix is read as a separate byte both times.
    EXPECT_TRUE(idle_until([&] { return scan_codes_.size() >= 10; }));
    EXPECT_EQ(scan_codes_,
              (std::vector<uint8_t>{0x52, 0x48, 0xC8, 0xD2, 0x38, 0xB8, 0xE0, 0x50, 0xE0, 0xD0}));
    EXPECT_NE(raw_output_.find("\x1b[>15u"), std::string::npos)
        << "the kitty protocol was not asked for";
}

TEST_F(FrontEndTest, TheTerminalShowsThePcScreenItsCursorAndTheCaption) {
    start(KeyProtocol::kFallback);
    captions_.note("system ready ");
    for (char c : std::string("hello")) {
        // AH carries the function and AL the character. Nothing is drawn during this loop, since
        // the machine does not idle until later.
        machine_.cpu.regs.ax =
            static_cast<uint16_t>(pc::video::kTeletype << 8 | static_cast<uint8_t>(c));
        machine_.cpu.regs.bx = 0;
        machine_.cpu.interrupt(pc::kVideoInterrupt);
    }
    EXPECT_TRUE(idle_until([&] {
        return shown_row(0, 5) == "hello" && shown_row(kCaptionRow, 13) == "system ready ";
    })) << "row 0 ["
        << shown_row(0, 10) << "] caption [" << shown_row(kCaptionRow, 20) << "]";
    // Five letters from column 0 leave the cursor on column 5.
    EXPECT_EQ(shown_.cursor(), (apps::bridge::TerminalPosition{0, 5}));
}

TEST_F(FrontEndTest, WhatChangesOutsideVideoMemoryIsDrawnToo) {
    // A drawing is skipped while nothing it shows has changed; the cursor
    // and the caption change without a write to video memory.
    start(KeyProtocol::kFallback);
    machine_.cpu.regs.ax = static_cast<uint16_t>(pc::video::kTeletype << 8 | 'x');
    machine_.cpu.regs.bx = 0;
    machine_.cpu.interrupt(pc::kVideoInterrupt);
    ASSERT_TRUE(idle_until([&] { return shown_row(0, 1) == "x"; }));
    const uint64_t writes = machine_.memory.video_writes();
    machine_.cpu.regs.ax = pc::video::kSetCursor << 8;
    machine_.cpu.regs.bx = 0;
    machine_.cpu.regs.dx = 0x0A14;  // row 10, column 20
    machine_.cpu.interrupt(pc::kVideoInterrupt);
    const apps::bridge::TerminalPosition moved{10, 20};
    EXPECT_TRUE(idle_until([&] { return shown_.cursor() == moved; }))
        << "cursor at " << shown_.cursor().row << ", " << shown_.cursor().column;
    captions_.note("moved ");
    EXPECT_TRUE(idle_until([&] { return shown_row(kCaptionRow, 6) == "moved "; }))
        << "caption [" << shown_row(kCaptionRow, 20) << "]";
    EXPECT_EQ(machine_.memory.video_writes(), writes);
}

TEST_F(FrontEndTest, TheStartNoteStaysOnTheCaptionLineUntilTheFirstKey) {
    struct Case {
        KeyProtocol keys;
        std::string note;
        std::string key;  // one key in that scheme
    };
    const std::vector<Case> cases = {
        {KeyProtocol::kFallback, "Ctrl+Alt+End or keypad / then Q ends yaro; speech: test", "a"},
        {KeyProtocol::kKitty, "Ctrl+Alt+End ends yaro; speech: test", "\x1b[97u"},
    };
    for (const Case& c : cases) {
        // The second round must get out of the first round's key scheme before start() enters the
        // other.
        terminal_->leave();
        start(c.keys);
        front_end_->show_until_first_key("speech: test");
        // What the synthesizer says meanwhile does not take its place.
        captions_.note("system ready ");
        // Compares one column more than the text and wants a blank there, so a longer caption that
        // merely begins with the text does not pass.
        auto caption_is = [&](const std::string& text) {
            return shown_row(kCaptionRow, static_cast<int>(text.size()) + 1) == text + " ";
        };
        EXPECT_TRUE(idle_until([&] { return caption_is(c.note); }))
            << "caption [" << shown_row(kCaptionRow) << "]";
        auto later = Clock::now() + std::chrono::milliseconds(200);
        // The result does not matter: this only keeps the machine idling for 200 ms, so the next
        // check proves the note stays.
        idle_until([&] { return Clock::now() > later; });
        EXPECT_TRUE(caption_is(c.note)) << "caption [" << shown_row(kCaptionRow) << "]";
        type(c.key);
        // The caption was noted before the key, so it must have been kept behind the note, not
        // dropped.
        EXPECT_TRUE(idle_until([&] { return caption_is("system ready "); }))
            << "caption [" << shown_row(kCaptionRow) << "]";
    }
}

TEST(StartNote, FitsTheLineWithTheWayOutWhole) {
    const std::string way_out = "Ctrl+Alt+End or keypad / then Q ends yaro; ";
    struct Case {
        const char* what;
        std::string note;
        size_t width;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a note that fits", way_out + "speech: espeak-ng", 80, way_out + "speech: espeak-ng"},
        {"a long path loses its start",
         way_out + "speech: a transcript in /home/someone/a/long/way/to/the/speech.txt", 80,
         way_out + "speech: a transcript in ...speech.txt"},
        {"less room beside a mark at the line's end",
         way_out + "speech: a transcript in /a/speech.txt", 78,
         way_out + "speech: a transcript in ...eech.txt"},
        {"too little room for the path: the line is cut",
         way_out + "speech: a transcript in /a/speech.txt", 71,
         (way_out + "speech: a transcript in /a/speech.txt").substr(0, 71)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_start_note(c.note, c.width), c.shown) << c.what;
        EXPECT_LE(fit_start_note(c.note, c.width).size(), c.width) << c.what;
    }
}

TEST_F(FrontEndTest, VirtualTimeKeepsToRealTime) {
    start(KeyProtocol::kFallback);
    // One idle point before the clocks are read keeps start-up work out of the measurement.
    machine_.idle();
    pc::Clocks virtual_start = machine_.now();
    auto real_start = Clock::now();
    while (Clock::now() - real_start < std::chrono::milliseconds(300)) {
        machine_.idle();
        read_screen();
    }
    double real_seconds = std::chrono::duration<double>(Clock::now() - real_start).count();
    double virtual_seconds = double(machine_.now() - virtual_start) / pc::kPitHz;
    // Clocks divided by the timer's frequency are seconds. The tolerance of 50 ms is a little less
    // than one timer tick of about 55 ms.
    EXPECT_NEAR(virtual_seconds, real_seconds, 0.05);
}

TEST_F(FrontEndTest, AnIdleMachineSleepsUntilItsNextTimerTick) {
    start(KeyProtocol::kFallback);
    machine_.idle();
    auto cpu_start = thread_cpu_time();
    auto real_start = Clock::now();
    while (Clock::now() - real_start < std::chrono::milliseconds(330)) machine_.idle();
    // Six ticks come in that time; an idle point a quantum, not sleeping,
    // would use all of it.
    EXPECT_LT(thread_cpu_time() - cpu_start, (Clock::now() - real_start) / 4);
}

TEST_F(FrontEndTest, WorkUnderWayThatStopsMovingIsNotSpunOn) {
    // A resident's work moves on while its count grows, and the front end
    // does not sleep then; once the count stands still (speech held up),
    // it sleeps a quantum at a time again.
    start(KeyProtocol::kFallback);
    uint64_t sent = 0;
    front_end_->set_work_under_way([] { return true; });
    front_end_->set_work_progress([&sent] { return sent < 100 ? ++sent : sent; });
    machine_.idle();
    auto cpu_start = thread_cpu_time();
    auto real_start = Clock::now();
    while (Clock::now() - real_start < std::chrono::milliseconds(330)) machine_.idle();
    EXPECT_EQ(sent, 100U);
    EXPECT_LT(thread_cpu_time() - cpu_start, (Clock::now() - real_start) / 4);
}

TEST_F(FrontEndTest, FromPowerOnTimeRunsAheadUntilTheMachineWaitsForTheOutsideWorld) {
    // A pipe that nothing writes: what a program's pty is while it is quiet.
    int quiet[2];
    ASSERT_EQ(pipe(quiet), 0);
    struct QuietWaker : pc::HostWaker {
        int fd = -1;
        void add_wakes(pc::HostWake& wake) const override { wake.descriptors.push_back(fd); }
    } waker;
    waker.fd = quiet[0];
    enum class Ends { kPrompt, kWaker, kKey, kHeadStartUsedUp };
    const std::vector<std::pair<const char*, Ends>> cases = {
        {"DOS at its prompt", Ends::kPrompt},
        {"a host waker", Ends::kWaker},
        {"a key", Ends::kKey},
        {"the head start used up", Ends::kHeadStartUsedUp},
    };
    for (const auto& [what, ends] : cases) {
        terminal_->leave();
        start(KeyProtocol::kFallback);
        bool at_prompt = false;
        front_end_->run_ahead_until([&at_prompt] { return at_prompt; });
        // A batch file's looks at the keyboard: a quantum each, no sleep
        // until the next tick.
        pc::Clocks from = machine_.now();
        for (int i = 0; i < 20; ++i) machine_.idle(pc::IdleReason::kKeyWait);
        EXPECT_LE(machine_.now() - from, 20 * pc::Machine::kIdleQuantum) << what;
        switch (ends) {
            case Ends::kPrompt: at_prompt = true; break;
            case Ends::kWaker: machine_.add_waker(waker); break;
            case Ends::kKey: type("a"); break;
            case Ends::kHeadStartUsedUp:
                for (int i = 0; i < 10000 && machine_.now() - from < kLargestHeadStart; ++i)
                    machine_.idle(pc::IdleReason::kKeyWait);
                EXPECT_GE(machine_.now() - from, kLargestHeadStart) << what;
                break;
        }
        // From here time keeps to real time, sleeping between ticks.
        machine_.idle(pc::IdleReason::kKeyWait);
        pc::Clocks virtual_start = machine_.now();
        auto cpu_start = thread_cpu_time();
        auto real_start = Clock::now();
        while (Clock::now() - real_start < std::chrono::milliseconds(200)) {
            machine_.idle(pc::IdleReason::kKeyWait);
            read_screen();
        }
        double real_seconds = std::chrono::duration<double>(Clock::now() - real_start).count();
        double virtual_seconds = double(machine_.now() - virtual_start) / pc::kPitHz;
        EXPECT_NEAR(virtual_seconds, real_seconds, 0.05) << what;
        EXPECT_LT(thread_cpu_time() - cpu_start, (Clock::now() - real_start) / 4) << what;
        machine_.remove_waker(waker);
    }
    close(quiet[0]);
    close(quiet[1]);
}

TEST_F(FrontEndTest, KeysTypedTogetherReachTheKeyboardWithoutWaitingForATick) {
    start(KeyProtocol::kFallback);
    // Let the front end fall asleep first.
    idle_until([] { return false; });
    type("\x1bOp\x1bOxA");
    // ASSERT, because front() and back() below are undefined on an empty vector.
    ASSERT_TRUE(idle_until([&] { return scan_codes_.size() >= 8; }));
    // Each make and break goes as soon as the keyboard has handed on the
    // one before, not at the next timer tick.
    pc::Clocks spread = scan_times_.back() - scan_times_.front();
    // Eight codes have seven gaps between them; if each waited for a tick the spread would be
    // about seven ticks, not under a quarter of one.
    EXPECT_LT(spread, pc::kClocksPerTick / 4) << "in " << pc::to_ticks(spread) << " ticks";
}

// The query asks for the kitty flags first and the device attributes second. Terminals in general
// answer the second, so its arrival without the first means no kitty protocol, and nobody has to
// wait for a timeout.
TEST_F(FrontEndTest, TheTerminalIsAskedWhetherItHasTheKittyProtocol) {
    struct Case {
        const char* what;
        std::string answer;  // what the terminal has sent when asked
        bool kitty;
        std::string typed;  // what remains as keys
    };
    const std::vector<Case> cases = {
        {"a kitty terminal answers both", "\x1b[?0u\x1b[?62;22c", true, ""},
        {"others only the device attributes", "\x1b[?1;2c", false, ""},
        {"keys typed meanwhile stay keys", "x\x1b[?62;c\x1bOr", false, "x\x1bOr"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::unique_ptr<Terminal> terminal = Terminal::open(slave_, slave_, error);
        // The answer is put in before the question is asked, so enter() must not discard input
        // already waiting when it changes the terminal's modes.
        type(c.answer);
        terminal->enter(KeyProtocol::kAuto);
        EXPECT_EQ(terminal->kitty(), c.kitty) << c.what;
        // In the last case the answer is cut out of the middle, and the keys on both sides stay in
        // order.
        EXPECT_EQ(terminal->read_input(), c.typed) << c.what;
        terminal->leave();
        read_screen();
        EXPECT_NE(raw_output_.find("\x1b[?u\x1b[c"), std::string::npos) << c.what;
    }
}

TEST_F(FrontEndTest, TheQuitKeyStopsTheMachineAndTheTerminalIsLeftAsItWas) {
    start(KeyProtocol::kFallback);
    // Keypad / arrives as ESC O o in application keypad mode; the q after it completes the quit
    // command.
    type("\x1bOoq");
    EXPECT_THROW(idle_until([] { return false; }), pc::MachineStop);
    EXPECT_EQ(front_end_->exit_status(), 0);
    terminal_->leave();
    // idle_until() has ended with the exception, so what leave() wrote must be collected by hand.
    read_screen();
    EXPECT_NE(raw_output_.find("\x1b[?1049l"), std::string::npos)
        << "the alternate screen was not left";
    termios after{};
    // terminal_ still exists here, so the settings must have been restored by leave(), not by its
    // destructor.
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before_.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
}

// If the quit command had to queue behind the thousand letters it would never be reached, because
// no program empties the BIOS buffer.
TEST_F(FrontEndTest, TheQuitKeyActsAtOnceBehindKeysNoProgramReads) {
    start(KeyProtocol::kFallback);
    // Nothing reads the keyboard: the BIOS buffer fills and the rest wait.
    type(std::string(1000, 'a') + "\x1bOoq");
    auto typed = Clock::now();
    EXPECT_THROW(idle_until([] { return false; }), pc::MachineStop);
    EXPECT_LT(Clock::now() - typed, std::chrono::milliseconds(200));
}

TEST_F(FrontEndTest, AMachineThatNeverIdlesStillGetsTheKeysTheScreenAndTheQuitKey) {
    // A program that only ever makes interrupts: no idle point, no time.
    pc::FarPtr nothing = code_.add("test INT 60h", [] {}, pc::NativeExit::kIret);
    machine_.cpu.set_vector(0x60, nothing);
    auto run_busy_until = [&](const std::function<bool()>& done) {
        auto deadline = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < deadline && !done()) {
            for (int i = 0; i < 10000; ++i) machine_.cpu.interrupt(0x60);
            read_screen();
        }
        return done();
    };
    start(KeyProtocol::kFallback);
    const pc::Clocks from = machine_.now();
    machine_.memory.write8(pc::linear(pc::kColourVideoSegment, 0), 'Q');
    type("a");
    EXPECT_TRUE(run_busy_until([&] { return scan_codes_.size() >= 2; }));
    EXPECT_EQ(scan_codes_, (std::vector<uint8_t>{0x1E, 0x9E}));
    EXPECT_NE(raw_output_.find('Q'), std::string::npos) << "the screen was not drawn";
    type("\x1bOoq");
    EXPECT_THROW(run_busy_until([] { return false; }), pc::MachineStop);
    EXPECT_EQ(machine_.now(), from) << "time moved without an idle point";
}

TEST_F(FrontEndTest, TheSessionsEndStopsTheMachineWithItsStatus) {
    start(KeyProtocol::kFallback);
    front_end_->end_session(7);
    // end_session() stands outside the EXPECT_THROW: it must only record the status, and the stop
    // comes from the next idle point.
    EXPECT_THROW(machine_.idle(), pc::MachineStop);
    EXPECT_EQ(front_end_->exit_status(), 7);
}

}  // namespace
}  // namespace host
