// The bridge on a virtual PC with real host programs in its terminal: what
// they show reaches video memory through the video BIOS, the PC's keys
// reach them, and the bridge ends with them.

#include "apps/bridge/bridge_session.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/key_names.h"
#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/post.h"

namespace apps::bridge {
namespace {

constexpr pc::FarPtr kTestCode{0x6000, 0x0000};

// A PC after its self test, whose idle points run the test's steps.
class BridgeMachine : public pc::IdleHandler {
public:
    BridgeMachine() {
        pc::post(machine);
        machine.cpu.set_interrupt_flag(true);
        machine.set_idle_handler(this);
    }

    void on_idle(pc::Machine&) override {
        // Half a minute of real time at one quantum a wait: a test that
        // waits longer waits for something that will not come.
        if (++idles_ > 140000) throw std::runtime_error("the bridge never ended");
        if (step) step();
    }

    int run(std::vector<std::string> argv) {
        BridgeSession session(machine, config);
        std::string error;
        int status = session.run(argv, error);
        EXPECT_EQ(error, "");
        return status;
    }

    uint16_t cell(int row, int column) const {
        return machine.memory.read16(
            pc::linear(pc::kColourVideoSegment, static_cast<uint16_t>((row * 80 + column) * 2)));
    }
    std::string row_text(int row) const {
        std::string text;
        for (int column = 0; column < 80; ++column)
            text += static_cast<char>(cell(row, column) & 0xFF);
        return text;
    }
    std::string screen_text() const {
        std::string text;
        for (int row = 0; row < 25; ++row) text += row_text(row) + "\n";
        return text;
    }
    bool shows(const std::string& text) const {
        return screen_text().find(text) != std::string::npos;
    }

    void tap(const char* key_name) {
        pc::KeyCode key = *host::key_by_name(key_name);
        machine.keyboard.press(key);
        machine.keyboard.release(key);
    }

    // A hook in front of the BIOS's handler of `vector`, as a resident
    // program puts one there; `before` and `after` see the registers.
    void hook(uint8_t vector, std::function<void(const pc::Registers&)> before,
              std::function<void(const pc::Registers&)> after = nullptr) {
        pc::FarPtr old = machine.cpu.vector(vector);
        pc::FarPtr routine = code.add(
            "test hook",
            [this, old, before, after] {
                pc::Registers& regs = machine.cpu.regs;
                uint32_t frame_flags = pc::linear(regs.ss, static_cast<uint16_t>(regs.sp + 4));
                if (before) before(regs);
                machine.cpu.interrupt_to(old);
                // The handler's zero flag goes back in the caller's frame.
                uint16_t flags = machine.memory.read16(frame_flags);
                flags = static_cast<uint16_t>((flags & ~pc::flag::kZero) |
                                              (regs.flags & pc::flag::kZero));
                machine.memory.write16(frame_flags, flags);
                if (after) after(regs);
            },
            pc::NativeExit::kIret);
        machine.cpu.set_vector(vector, routine);
    }

    pc::Machine machine;
    pc::CodeArea code{machine.natives, kTestCode, 0x100};
    BridgeConfig config;
    std::function<void()> step;

private:
    int idles_ = 0;
};

TEST(BridgeSession, OtherScriptsAndAccentsReachTheScreenAsTheirNearestForms) {
    BridgeMachine pc;
    // Cyrillic, Greek, Hungarian and Polish, and two Chinese characters of
    // two cells each, between markers that show nothing moved.
    int status = pc.run({"/bin/sh", "-c",
                         "printf '\\033[2J\\033[H"
                         "[\\320\\237\\321\\200\\320\\270\\320\\262\\320\\265\\321\\202]"
                         " [\\316\\225\\316\\273\\316\\273\\316\\254\\316\\264\\316\\261]"
                         " [\\305\\221\\305\\202] [\\344\\275\\240\\345\\245\\275]'"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pc.row_text(0).substr(0, 29), "[Privet] [Ell\240da] [\224l] [niha]");
}

TEST(BridgeSession, MirrorsAProgramsScreenIntoVideoMemoryAndEndsWithItsStatus) {
    BridgeMachine pc;
    struct Write {
        int row, column;
        uint8_t character;
    };
    std::vector<Write> writes;
    pc.hook(pc::kVideoInterrupt, [&](const pc::Registers& regs) {
        if (regs.ah() != pc::video::kWriteCell) return;
        pc::bios::CursorPosition at = pc::bios::cursor(pc.machine.memory, 0);
        writes.push_back({at.row, at.column, regs.al()});
    });

    int status =
        pc.run({"/bin/sh", "-c",
                "printf '\\033[2J\\033[Hplain \\033[1;31mbold red\\033[0m caf\\303\\251\\r\\n"
                "\\033[44;37mwhite on blue\\033[0m\\033[5;10Hthere'; exit 3"});
    EXPECT_EQ(status, 3);
    EXPECT_EQ(pc.row_text(0).substr(0, 20), "plain bold red caf\x82 ");
    EXPECT_EQ(pc.cell(0, 0) >> 8, 0x07);
    EXPECT_EQ(pc.cell(0, 6) >> 8, 0x0C);
    EXPECT_EQ(pc.row_text(1).substr(0, 14), "white on blue ");
    EXPECT_EQ(pc.cell(1, 0) >> 8, 0x17);
    EXPECT_EQ(pc.row_text(4).substr(9, 5), "there");
    EXPECT_EQ(pc.machine.crtc.cursor_address(), 4 * 80 + 14);

    // Every character came through the video BIOS's vector, in reading
    // order, each written where the cursor had been put for it.
    std::string written;
    for (size_t i = 0; i < writes.size(); ++i) {
        written += static_cast<char>(writes[i].character);
        if (i > 0) {
            bool in_order =
                writes[i].row > writes[i - 1].row ||
                (writes[i].row == writes[i - 1].row && writes[i].column > writes[i - 1].column);
            EXPECT_TRUE(in_order) << "write " << i << " at " << writes[i].row << ","
                                  << writes[i].column;
        }
    }
    // Each line's text whole, the blanks between its words too, so a
    // screen reader hears the words side by side, and the blank after it,
    // which ends its last word; nothing further.
    EXPECT_EQ(written, "plain bold red caf\x82 white on blue there ");
}

TEST(BridgeSession, AProgramsBellRingsThroughTheVideoBiosAfterWhatItWrote) {
    BridgeMachine pc;
    std::string calls;
    pc.hook(pc::kVideoInterrupt, [&](const pc::Registers& regs) {
        if (regs.ah() == pc::video::kWriteCell) calls += static_cast<char>(regs.al());
        if (regs.ah() == pc::video::kTeletype) calls += regs.al() == 0x07 ? "<bell>" : "<?>";
    });
    // A shell's completion that finds nothing to add rings, and so does a
    // pager at the end of its text; a second bell before the screen is
    // shown again is the same ring.
    int status = pc.run({"/bin/sh", "-c", "printf 'no\\a\\a'; exit 0"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(calls, "no <bell>");
}

TEST(BridgeSession, KeysReachTheProgramAsItsCursorKeyModeWants) {
    struct Case {
        const char* mode;
        const char* expected;
    };
    for (const Case& c : {Case{"\\033[?1h", "1b 4f 41"}, Case{"\\033[?1l", "1b 5b 41"}}) {
        BridgeMachine pc;
        bool typed = false;
        pc.step = [&] {
            if (typed || !pc.shows("ready")) return;
            pc.tap("Up");
            typed = true;
        };
        int status = pc.run({"/bin/sh", "-c",
                             std::string("printf '") + c.mode +
                                 "'; stty raw -echo; printf ready; "
                                 "head -c 3 | od -An -tx1"});
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(pc.shows(c.expected)) << c.mode << "\n" << pc.screen_text();
    }
}

TEST(BridgeSession, TheProgramAnswersEachKeyBeforeTheKeyboardIsAskedAgain) {
    BridgeMachine pc;
    // At each keyboard call after a key was read, the program's answer to
    // that key must be on the PC's screen already.
    uint8_t function = 0;
    std::optional<char> last_key;
    std::vector<std::string> verdicts;
    pc.hook(
        pc::kKeyboardService,
        [&](const pc::Registers& regs) {
            function = regs.ah();
            if (!last_key) return;
            std::string answer = std::string("got ") + *last_key;
            verdicts.push_back((pc.shows(answer) ? "answered " : "not yet ") + answer);
            last_key.reset();
        },
        [&](const pc::Registers& regs) {
            if (function == pc::keyboard_service::kReadEnhanced)
                last_key = static_cast<char>(pc::key_character(regs.ax));
        });
    bool typed = false;
    pc.step = [&] {
        if (typed || !pc.shows("ready")) return;
        for (const char* key : {"a", "b", "c", "q"}) pc.tap(key);
        typed = true;
    };
    // Each answer takes the program a twentieth of a second.
    int status =
        pc.run({"/bin/sh", "-c",
                "stty raw -echo; printf ready; while :; do c=$(dd bs=1 count=1 2>/dev/null); "
                "sleep 0.05; printf '\\r\\ngot %s' \"$c\"; [ \"$c\" = q ] && exit 0; done"});
    EXPECT_EQ(status, 0);
    // After q the program ends, and the bridge may end before asking again.
    ASSERT_GE(verdicts.size(), 3u);
    verdicts.resize(3);
    EXPECT_EQ(verdicts,
              (std::vector<std::string>{"answered got a", "answered got b", "answered got c"}));
}

TEST(BridgeSession, KeysTypedAheadGoOnOnceTheProgramHasAnsweredTheLastOne) {
    BridgeMachine pc;
    // Patience longer than the test allows: a bridge that waited for the
    // program to fall quiet after every key typed ahead would never end.
    pc.config.answer_quiet = std::chrono::seconds(60);
    pc.config.answer_cap = std::chrono::seconds(60);
    bool typed = false;
    pc.step = [&] {
        if (typed || !pc.shows("ready")) return;
        for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"})
            pc.tap(key);
        typed = true;
    };
    int status = pc.run(
        {"/bin/sh", "-c",
         "stty raw -echo; printf 'ready\\r\\n'; dd bs=1 count=12 2>/dev/null; printf '\\r\\nend'"});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(pc.shows("abcdefghijkl")) << pc.screen_text();
    EXPECT_TRUE(pc.shows("end")) << pc.screen_text();
}

// Prints "flood" without end until it reads a key: exit 5 for q, 1 for any other.
const std::vector<std::string> kFloodUntilQ = {
    "/bin/sh", "-c",
    "stty raw -echo; yes flood & c=$(dd bs=1 count=1 2>/dev/null); kill $!; "
    "[ \"$c\" = q ] && exit 5; exit 1"};

TEST(BridgeSession, AKeyReachesAProgramThatPrintsWithoutEnd) {
    BridgeMachine pc;
    bool typed = false;
    pc.step = [&] {
        if (typed || !pc.shows("flood")) return;
        pc.tap("q");
        typed = true;
    };
    int status = pc.run(kFloodUntilQ);
    EXPECT_EQ(status, 5);
}

TEST(BridgeSession, ThePcsTimeGoesOnWhileAProgramPrintsWithoutEnd) {
    // Under a host that does not keep the PC's time to the real clock, the
    // time the bridge spends on the program's output goes by on the PC too:
    // a second of the PC's time comes in about a second while the program
    // prints, not after minutes of a quantum a read.
    using Clock = std::chrono::steady_clock;
    BridgeMachine pc;
    const Clock::time_point start = Clock::now();
    bool typed = false;
    bool pc_second = false;
    pc.step = [&] {
        if (typed || !pc.shows("flood")) return;
        pc_second = pc.machine.now() >= pc::kPitHz;
        if (!pc_second && Clock::now() - start < std::chrono::seconds(20)) return;
        pc.tap("q");
        typed = true;
    };
    int status = pc.run(kFloodUntilQ);
    EXPECT_EQ(status, 5);
    EXPECT_TRUE(pc_second) << "the PC's time stood at " << pc.machine.now()
                           << " clocks after 20 s of the program's printing";
}

TEST(BridgeSession, AProgramThatEndsWithItsTerminalEndsTheBridgeWithoutAWaitForQuiet) {
    // A program's children may hold its terminal after it ends, so the
    // bridge waits for their output to be quiet; when the terminal closed
    // with the program there is none to wait for. A host that sleeps on
    // the bridge's descriptors, as yaro's front end does, wakes for the
    // program's end and its terminal's close at once, and would then sleep
    // through a wait for nothing but time.
    BridgeMachine pc;
    pc.config.answer_quiet = std::chrono::seconds(60);
    int waits_for_time_alone = 0;
    pc.step = [&] {
        pc::HostWake wake = pc.machine.host_wakes();
        if (wake.deadline && wake.descriptors.empty()) ++waits_for_time_alone;
        std::vector<pollfd> polled;
        for (int fd : wake.descriptors) polled.push_back({fd, POLLIN, 0});
        poll(polled.data(), polled.size(), 100);
    };
    EXPECT_EQ(pc.run({"/bin/sh", "-c", "sleep 0.1; printf done"}), 0);
    EXPECT_TRUE(pc.shows("done")) << pc.screen_text();
    EXPECT_EQ(waits_for_time_alone, 0);
}

TEST(BridgeSession, AProgramThatCannotBeFoundIsReportedOnTheScreen) {
    BridgeMachine pc;
    EXPECT_EQ(pc.run({"/nonexistent/yaro-test-program"}), kCannotRun);
    EXPECT_TRUE(pc.shows("cannot run /nonexistent/yaro-test-program")) << pc.screen_text();
}

}  // namespace
}  // namespace apps::bridge
