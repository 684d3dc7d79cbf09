/*
 * Runs short scenario scripts through the parser and ScenarioRunner, with a scripted guest in
 * place of a real system, and compares the tally, the log text and the scan codes sent. Hooks on
 * the fake system decide what the machine does as its clock advances, so they are set before the
 * run starts. After the run the same fake holds the recorded scan codes and the drive path, which
 * the tests read back. Times in the log and in the scripts are in timer ticks, and most expected
 * strings follow from one rule: a line is done once the machine has been still for a tick.
 */
#include "host/scenario/runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "dos/files.h"
#include "host/scenario/parser.h"
#include "host/scenario/temporary_drive.h"
#include "pc/fault.h"
#include "pc/pic.h"
#include "pc/speaker.h"
#include "pc/uart.h"
#include "tests/host/scenario/fake_system.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The counts and the whole log text of one run; the text is also streamed into failed assertions
// so that they show what happened.
struct Outcome {
    Tally tally;
    std::string output;
};

// Parses the text, which has to be free of errors, and runs it under the name demo.scn, which is
// why failure messages begin with that name. The fake is taken by reference so that the caller can
// read what it recorded. With quiet set, the log text compared in these tests holds FAIL lines
// alone.
Outcome run(std::string_view text, FakeSystem& system, bool quiet = false,
            RunnerLimits limits = {}) {
    Scenario scenario = parse_scenario(text);
    // The streamed part is evaluated only if the expectation fails, so errors[0] is read only when
    // there is an error.
    EXPECT_TRUE(scenario.errors.empty())
        << scenario.errors[0].line << ": " << scenario.errors[0].message;
    std::ostringstream out;
    EventLog log(out, quiet);
    Tally tally = ScenarioRunner(scenario, "demo.scn", log, system.factory(), limits).run();
    return {tally, out.str()};
}

// Drops the send times; tests that care about spacing read ScanCode::time themselves.
std::vector<uint8_t> bytes_of(const std::vector<ScanCode>& codes) {
    std::vector<uint8_t> bytes;
    for (const ScanCode& code : codes) bytes.push_back(code.byte);
    return bytes;
}

// Timeline: the last write is at tick 3, so the first line runs at 4.00. Pressing a takes one
// still tick, to 5.00; b and c settle one after the other, to 7.00; wait 5 adds exactly five, to
// 12.00.
TEST(ScenarioRunner, SettlesOneTickAfterTheLastScreenWriteAndNoLater) {
    FakeSystem system;
    // The screen changes until tick 3, then stays still.
    system.tick = [](pc::Machine& machine, const ConsoleObserver&) {
        // The bound is inclusive, so that the last write falls on tick 3 itself and settling ends
        // at 4.00. The value is 'x' each time: a write counts as activity even when it leaves the
        // byte as it was.
        if (machine.now() <= 3 * pc::kClocksPerTick)
            machine.memory.write8(pc::linear(0xB800, 0), 'x');
    };
    Outcome outcome =
        run("expect nothing\n"
            "echo \"booted\"\n"
            "press a\n"
            "echo \"pressed\"\n"
            "press b c\n"
            "echo \"pressed twice\"\n"
            "wait 5\n"
            "echo \"waited\"\n",
            system);
    EXPECT_NE(outcome.output.find("\n4.00 booted\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("\n5.00 pressed\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("\n7.00 pressed twice\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("\n12.00 waited\n"), std::string::npos) << outcome.output;
    // Only the expect line is tallied; echo, press and wait add nothing when they succeed.
    EXPECT_EQ(outcome.tally.passed, 1);
    EXPECT_EQ(outcome.tally.failed, 0);

    // A break code is the make code with the top bit set: 0x1E for a down, 0x9E for a up.
    EXPECT_EQ(bytes_of(system.scan_codes),
              (std::vector<uint8_t>{0x1E, 0x9E, 0x30, 0xB0, 0x2E, 0xAE}));
    // A second press follows the first after settling: exactly one tick.
    EXPECT_EQ(system.scan_codes[4].time - system.scan_codes[2].time, pc::kClocksPerTick);
}

// Booting is over at the latest of three moments: one still tick, the foreground waiting for a
// key, and the resident being done. With 3 and 6 that is 6.00; with 0 and 0 the still tick alone
// gives 1.00. The 7.5 row shows that the end is not rounded up to a whole tick. The key press then
// adds one tick in each row.
TEST(ScenarioRunner, SettlesOnceTheForegroundWaitsForAKeyAndNoResidentIsBusy) {
    struct Case {
        double foreground_busy_until;  // ticks
        double resident_busy_until;
        const char* booted;
        const char* pressed;
    };
    // The screen is still throughout; nothing else holds settling back.
    const Case cases[] = {
        {0, 0, "\n1.00 booted\n", "\n2.00 pressed\n"},
        {5, 0, "\n5.00 booted\n", "\n6.00 pressed\n"},
        {0, 7.5, "\n7.50 booted\n", "\n8.50 pressed\n"},
        {3, 6, "\n6.00 booted\n", "\n7.00 pressed\n"},
        {9, 4, "\n9.00 booted\n", "\n10.00 pressed\n"},
    };
    for (const Case& c : cases) {
        // Makes a predicate that is true until the given tick. The comparison is strict, so at
        // exactly 5 ticks the program is no longer busy and the log can say 5.00. The tick count
        // is captured by value because the predicate outlives this call.
        auto before = [](double ticks) {
            return [ticks](const pc::Machine& machine) {
                return machine.now() < static_cast<pc::Clocks>(ticks * pc::kClocksPerTick);
            };
        };
        FakeSystem system;
        system.busy = before(c.foreground_busy_until);
        system.resident_busy = before(c.resident_busy_until);
        Outcome outcome =
            run("expect nothing\necho \"booted\"\npress a\necho \"pressed\"\n", system);
        EXPECT_NE(outcome.output.find(c.booted), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(c.pressed), std::string::npos) << outcome.output;
    }
}

// Del sits behind the 0xE0 prefix, which goes before both its make and its break. The wait of 11
// ticks is chosen to catch a single repeat of the held key: the first comes after 10 ticks, the
// next would come at 12.
TEST(ScenarioRunner, ChordsPressInOrderAndReleaseInReverse) {
    FakeSystem system;
    run("press Ctrl+Alt+Del\ntype \"A\"\nhold KP0\nwait 11\nrelease KP0\n", system);
    std::vector<uint8_t> expected = {0x1D, 0x38, 0xE0, 0x53,
                                     0xE0, 0xD3, 0xB8, 0x9D,  // Ctrl+Alt+Del
                                     0x2A, 0x1E, 0x9E, 0xAA,  // Shift+a
                                     0x52,                    // hold KP0
                                     0x52,                    // repeat after 10 ticks
                                     0xD2};
    EXPECT_EQ(bytes_of(system.scan_codes), expected);
}

// Unlike press, run does not settle between keys; it settles once, after Enter.
TEST(ScenarioRunner, RunTypesAheadAndSettlesAfterEnter) {
    FakeSystem system;
    Outcome outcome = run("run \"ab\"\necho \"ran\"\n", system);
    // An assertion that ends the test on failure, because scan_codes[4] is read below and must
    // exist.
    ASSERT_EQ(bytes_of(system.scan_codes),
              (std::vector<uint8_t>{0x1E, 0x9E, 0x30, 0xB0, 0x1C, 0x9C}));
    // Each key goes in as soon as the one before it has been taken.
    EXPECT_LT(system.scan_codes[4].time - system.scan_codes[0].time, pc::kClocksPerTick / 16);
    // Boot settles at 1.00, typing takes a small fraction of a tick, and Enter is followed by one
    // still tick. The last digit is left open because it depends on how long the typing took.
    EXPECT_NE(outcome.output.find("\n2.0"), std::string::npos) << outcome.output;
}

TEST(ScenarioRunner, FailuresNameTheFileAndLineAndAreCounted) {
    FakeSystem system;
    Outcome outcome =
        run("cls\n"
            "expect screen 0 0 \" \"\n"
            "expect screen 0 0 \"x\"\n"
            "# a comment keeps its line\n"
            "expect prompt\n",
            system, true);
    EXPECT_EQ(outcome.tally.passed, 1);
    EXPECT_EQ(outcome.tally.failed, 2);
    EXPECT_EQ(outcome.output,
              "1.00 FAIL demo.scn:3: the screen has \" \" at 0 0; expected \"x\"\n"
              "1.00 FAIL demo.scn:5: the shell is not waiting at its prompt\n");
}

TEST(ScenarioRunner, UnparsableFileFailsWithItsLineNumbers) {
    TemporaryDrive folder;
    fs::path file = folder.root() / "bad.scn";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is read.
    std::ofstream(file) << "cls\npress Nokey\nexpect screen 0 0 \"x\"\nwait\n";
    std::ostringstream out;
    EventLog log(out, true);
    FakeSystem system;
    Tally tally = run_scenario_file(file, log, system.factory());
    // Each line that cannot be parsed counts as one failure. The valid expect line between them is
    // not run, so it adds neither a pass nor a failure.
    EXPECT_EQ(tally.failed, 2);
    EXPECT_EQ(tally.passed, 0);
    EXPECT_NE(out.str().find(file.string() + ":2: cannot parse: unknown key \"Nokey\""),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find(file.string() + ":4: cannot parse"), std::string::npos) << out.str();
    EXPECT_TRUE(system.scan_codes.empty());
}

TEST(ScenarioRunner, ControlBytesOfAScenarioReachTheLogEscaped) {
    TemporaryDrive folder;
    fs::path file = folder.root() / "title.scn";
    // A word that sets the terminal's title, an 8-bit CSI, and UTF-8 text.
    std::ofstream(file) << "\x1B]0;owned\x07\npress \xC2\x9B" "2J\necho \"caf\xC3\xA9 \\x1B[2J\"\n";
    std::ostringstream out;
    EventLog log(out, false);
    FakeSystem system;
    run_scenario_file(file, log, system.factory());
    const std::string printed = out.str();
    EXPECT_EQ(printed.find('\x1B'), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\x07'), std::string::npos) << printed;
    EXPECT_EQ(printed.find("\xC2\x9B"), std::string::npos) << printed;
    // Error messages quote the script's own words, so those bytes have to come out as visible \x
    // escapes, not raw.
    EXPECT_NE(printed.find(":1: cannot parse: unknown action \"\\x1B]0;owned\\x07\""), std::string::npos) << printed;
    EXPECT_NE(printed.find(":2: cannot parse: unknown key \"\\xC2\\x9B2J\""), std::string::npos) << printed;

    // An echo's text is UTF-8 for the terminal, ESC its code page 437 arrow.
    Outcome echoed = run("echo \"caf\xC3\xA9 \\x1B[2J\"\n", system);
    EXPECT_NE(echoed.output.find(" caf\xC3\xA9 \xE2\x86\x90[2J\n"), std::string::npos) << echoed.output;
}

// A file line at the top is written before the guest boots, which at_boot checks by reading it
// then; one after cls is written while the scenario runs. Names match whatever their case, and the
// folder SUB is made as needed.
TEST(ScenarioRunner, EachScenarioHasAFreshDriveRemovedAfterwards) {
    FakeSystem system;
    std::string seen_at_boot;
    system.at_boot = [&](const fs::path& drive) {
        seen_at_boot = dos::HostDrive(drive).read_file("SUB\\A.TXT").value_or("");
    };
    Outcome outcome =
        run("file sub\\a.txt \"from the script\"\n"
            "cls\n"
            "file B.TXT \"later\"\n"
            "expect file SUB\\A.TXT \"from the script\"\n"
            "expect size b.txt 5\n"
            "expect nofile C.TXT\n"
            "expect nofile SUB\\B.TXT\n",
            system);
    EXPECT_EQ(seen_at_boot, "from the script");
    // The four expect lines. The size is 5 for "later", and the check on SUB\B.TXT shows that
    // B.TXT went to the root and not to the folder used before it.
    EXPECT_EQ(outcome.tally.passed, 4) << outcome.output;
    EXPECT_FALSE(system.drive.empty());
    // The path stays recorded in the fake after the run, but the folder itself must be gone.
    EXPECT_FALSE(fs::exists(system.drive));

    FakeSystem second;
    run("expect nofile SUB\\A.TXT\n", second);
    EXPECT_NE(second.drive, system.drive);
}

// At boot: a line on the console and a tone of 254 Hz for two ticks.
void hello_and_a_tone(pc::Machine& machine, const ConsoleObserver& console) {
    // The times are compared for equality, so the hook has to be called at exactly 0.5 and 2.5
    // ticks; acting once at each keeps the text and the tone from repeating.
    if (machine.now() == pc::kClocksPerTick / 2) {
        console("hello\r\n");
        machine.ports.out(pc::kPitControl, pc::kPitSquareWaveChannel2);
        machine.ports.out(pc::kPitChannel2, 0x59);  // 1193180 / 254
        // The divisor goes in low byte first: 0x59 then 0x12 make 0x1259, which is 4697.
        machine.ports.out(pc::kPitChannel2, 0x12);
        // Channel 2 is heard only with both its gate and the speaker data bit on.
        machine.ports.out(pc::kSystemControl, pc::kSpeakerGate | pc::kSpeakerData);
    }
    // Clearing both bits at 2.5 ticks ends the tone that began at 0.5, hence the length of 2.00 in
    // the log.
    if (machine.now() == pc::kClocksPerTick * 5 / 2) machine.ports.out(pc::kSystemControl, 0);
}

// Both runs reach their first line at 3.50, a still tick after the tone ends, so the text and the
// tone are already recorded when forget discards them. The empty console then passes and the beep
// fails. The guest's "\r\n" is compared as "\n".
TEST(ScenarioRunner, ForgetDiscardsConsoleOutputAndTones) {
    FakeSystem system;
    system.tick = hello_and_a_tone;
    Outcome kept = run("expect console \"hello\\n\"\nexpect beep 254 2\n", system);
    EXPECT_EQ(kept.tally.passed, 2) << kept.output;
    EXPECT_NE(kept.output.find("0.50 tone 254 Hz for 2.00 ticks"), std::string::npos)
        << kept.output;

    FakeSystem again;
    again.tick = system.tick;
    Outcome forgotten = run("forget\nexpect console \"\"\nexpect beep 254 2\n", again);
    EXPECT_EQ(forgotten.tally.passed, 1) << forgotten.output;
    EXPECT_EQ(forgotten.tally.failed, 1);
    EXPECT_NE(forgotten.output.find("demo.scn:3: no tone sounded"), std::string::npos)
        << forgotten.output;
}

TEST(ScenarioRunner, NoBeepAndConsoleLacksFailWithTheirLines) {
    FakeSystem system;
    system.tick = hello_and_a_tone;
    Outcome outcome = run(
        "expect no beep\n"
        "expect beep 254 2\n"
        "expect no beep\n"
        "expect console lacks \"hello\"\n"
        "expect console lacks \"bye\"\n"
        "expect console \"hello\\n\"\n"
        "expect console lacks \"hello\"\n",
        system, true);
    EXPECT_EQ(outcome.tally.passed, 5);
    EXPECT_EQ(outcome.tally.failed, 2);
    EXPECT_EQ(outcome.output,
              "3.50 FAIL demo.scn:1: a tone of 254 Hz for 2.00 ticks sounded; expected no beep\n"
              "3.50 FAIL demo.scn:4: the console had \"hello\\n\", which contains \"hello\"\n");
}

// Failures of the machine are charged to the script line in progress, with the reason in the
// message.
TEST(ScenarioRunner, AMachineThatStopsOrNeverSettlesFailsTheScenario) {
    // A screen that never stops changing, a resident that is never done, a
    // foreground program that never waits for a key: the limit holds, and
    // the message says what held the machine.
    auto always = [](const pc::Machine&) { return true; };
    FakeSystem restless, busy_resident, never_waits;
    restless.tick = [](pc::Machine& machine, const ConsoleObserver&) {
        // The low byte of the clock keeps the screen cell changing, so that no still tick ever
        // comes.
        machine.memory.write8(pc::linear(0xB800, 0), static_cast<uint8_t>(machine.now()));
    };
    busy_resident.resident_busy = always;
    never_waits.busy = always;
    // Each fake holds back one condition for settling, so each has to produce its own reason.
    const std::pair<FakeSystem*, const char*> unsettled[] = {
        {&restless, "the machine sent, sounded or wrote something within the last tick"},
        {&busy_resident, "the resident has work under way"},
        {&never_waits, "the foreground program is not waiting for a key"},
    };
    for (auto [system, reason] : unsettled) {
        Outcome never = run("cls\necho \"gave up\"\n", *system, true);
        EXPECT_EQ(never.tally.failed, 1);
        EXPECT_NE(never.output.find(std::string("demo.scn:1: the machine did not settle within "
                                                "5460 ticks: ") +
                                    reason),
                  std::string::npos)
            << never.output;
    }

    FakeSystem ends;
    // Here boot comes back by itself while the wait is still running.
    ends.returns = true;
    Outcome stopped = run("wait 10\nexpect nothing\n", ends, true);
    EXPECT_EQ(stopped.tally.failed, 1);
    EXPECT_NE(stopped.output.find("demo.scn:1: the system stopped by itself"), std::string::npos)
        << stopped.output;

    FakeSystem faulty;
    faulty.tick = [](pc::Machine& machine, const ConsoleObserver&) {
        if (machine.now() >= 3 * pc::kClocksPerTick)
            throw pc::MachineFault("no instruction at 1234:5678");
    };
    Outcome fault = run("expect nothing\nwait 5\nexpect nothing\n", faulty, true);
    EXPECT_EQ(fault.tally.passed, 1);
    EXPECT_EQ(fault.tally.failed, 1);
    EXPECT_NE(fault.output.find("demo.scn:2: the machine stopped: no instruction at 1234:5678"),
              std::string::npos)
        << fault.output;
}

TEST(ScenarioRunner, ALineThatRunsOutOfRealTimeEndsTheScenario) {
    // A machine whose time crawls once booted (half a millisecond of real
    // time a quantum): the wait would take two minutes; the line fails
    // once its real time is up, and nothing after it runs.
    FakeSystem crawling;
    crawling.tick = [](pc::Machine& machine, const ConsoleObserver&) {
        if (machine.now() >= 2 * pc::kClocksPerTick)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    };
    RunnerLimits limits;
    // Only the limit for one line is shortened; the others keep their defaults.
    limits.line = std::chrono::seconds(1);
    Outcome slow = run("expect nothing\nwait 1000\necho \"after\"\n", crawling, false, limits);
    EXPECT_EQ(slow.tally.passed, 1);
    EXPECT_EQ(slow.tally.failed, 1);
    EXPECT_NE(slow.output.find(
                  " FAIL demo.scn:2: the line has run for 1 s of real time; the scenario stops here\n"),
              std::string::npos)
        << slow.output;
    EXPECT_EQ(slow.output.find("after"), std::string::npos) << slow.output;
    // When the runner itself ends the machine for lack of time, that must not also be reported as
    // the guest stopping.
    EXPECT_EQ(slow.output.find("stopped by itself"), std::string::npos) << slow.output;

    // Each line has the time anew: lines of about a third of it each pass,
    // longer together than one line may take.
    Outcome lines = run("wait 2\nwait 2\nwait 2\nwait 2\nexpect nothing\n", crawling, false, limits);
    EXPECT_EQ(lines.tally.failed, 0) << lines.output;
    EXPECT_EQ(lines.tally.passed, 1);
}

TEST(ScenarioRunnerDeathTest, AMachineThatNeverIdlesEndsTheProcessNamingItsLine) {
    // A program that loops without an idle point holds the runner's thread:
    // the log gets the line that failed, and the process ends with 1.
    auto stuck = [] {
        FakeSystem never_idles;
        never_idles.tick = [](pc::Machine& machine, const ConsoleObserver&) {
            if (machine.now() < 3 * pc::kClocksPerTick) return;
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        };
        Scenario scenario = parse_scenario("expect nothing\nwait 10\n");
        // The log goes to standard error because that is the output a death test matches against
        // its pattern.
        EventLog log(std::cerr, true);
        RunnerLimits limits;
        limits.without_control = std::chrono::milliseconds(200);
        ScenarioRunner(scenario, "demo.scn", log, never_idles.factory(), limits).run();
    };
    // The statement runs in a child process, so ending the process does not end the other tests.
    // The anchors at both ends require the quiet log to hold this single line.
    EXPECT_EXIT(stuck(), ::testing::ExitedWithCode(1),
                "^3.00 FAIL demo.scn:2: the machine has given the runner no control for 0.2 s of "
                "real time; yaro script stops here\n$");
}

// Bytes out of a serial port as a program sends them: into THR when it is
// empty, none from XOFF to XON.
struct SerialSender {
    uint16_t base;
    std::string bytes;
    // Index in bytes of the next one to send; it stops at the end of the string.
    size_t next = 0;
    std::string received;
    // Follows the last byte received: XOFF (0x13) sets it, and any other byte clears it, XON
    // included.
    bool holding = false;

    // Takes in at most one byte and sends at most one on each call. Receiving comes first, so that
    // an XOFF that has just arrived already stops the send in the same call.
    void operator()(pc::Machine& machine, const ConsoleObserver&) {
        if (machine.now() < pc::kClocksPerTick) return;
        uint8_t status = machine.ports.in(static_cast<uint16_t>(base + pc::uart::kLineStatus));
        if (status & pc::uart::kLsrDataReady) {
            received +=
                static_cast<char>(machine.ports.in(static_cast<uint16_t>(base + pc::uart::kData)));
            holding = received.back() == '\x13';
        }
        if (next < bytes.size() && !holding && (status & pc::uart::kLsrThrEmpty))
            machine.ports.out(static_cast<uint16_t>(base + pc::uart::kData),
                              static_cast<uint8_t>(bytes[next++]));
    }
};

TEST(ScenarioRunner, TheSynthesizerListensWhereTheMachineLineSaysAndIsHeard) {
    // The pieces are split after \x05 because 7 and 3 are hex digits and would be read as part of
    // the escape. In all 50 bytes: 6 of commands, 43 of text and the carriage return.
    std::string text =
        "\x05"
        "7V"
        "\x05"
        "3Pthe quick brown fox jumps over the lazy dog\r";
    // The raw string passes the backslashes on to the scenario parser, which takes two digits
    // after \x: \x057V is the byte 05 and then 7V.
    const char* script = R"(wait 10
expect sent "\x057V\x053Pthe quick"
expect say "the quick brown fox jumps over the lazy dog" volume 7 pitch 3
expect nothing
)";

    FakeSystem com2;
    // Shared so that the sender read after the run is the one the hook drove, even if the hook
    // itself is copied.
    auto sender = std::make_shared<SerialSender>(SerialSender{pc::kCom2Base, text, 0, {}, false});
    com2.tick = [sender](pc::Machine& machine, const ConsoleObserver& console) {
        (*sender)(machine, console);
    };
    // A buffer of 16 bytes cannot hold the 50 that are sent, which forces the flow control checked
    // below.
    Outcome heard = run(std::string("machine synth COM2 synth-buffer 16\n") + script, com2);
    EXPECT_EQ(heard.tally.passed, 3) << heard.output;
    EXPECT_EQ(heard.tally.failed, 0) << heard.output;
    EXPECT_NE(heard.output.find(
                  " say \"the quick brown fox jumps over the lazy dog\" volume 7 pitch 3\n"),
              std::string::npos)
        << heard.output;
    // The small buffer fills: the synthesizer asks the PC to wait, then to go on.
    EXPECT_TRUE(sender->received.starts_with("\x13\x11")) << sender->received.size();

    FakeSystem roomy;
    auto unhurried =
        std::make_shared<SerialSender>(SerialSender{pc::kCom2Base, text, 0, {}, false});
    roomy.tick = [unhurried](pc::Machine& machine, const ConsoleObserver& console) {
        (*unhurried)(machine, console);
    };
    EXPECT_EQ(run(std::string("machine synth COM2\n") + script, roomy).tally.passed, 3);
    EXPECT_EQ(unhurried->received, "");  // the default 256 bytes take the line whole

    // Without a machine line the synthesizer is not on COM2, where this sender still writes. The
    // sent and say lines fail, expect nothing passes, and no flow control byte comes back.
    FakeSystem com1;
    auto unheard = std::make_shared<SerialSender>(SerialSender{pc::kCom2Base, text, 0, {}, false});
    com1.tick = [unheard](pc::Machine& machine, const ConsoleObserver& console) {
        (*unheard)(machine, console);
    };
    Outcome wrong_port = run(script, com1, true);
    EXPECT_EQ(wrong_port.tally.failed, 2) << wrong_port.output;
    EXPECT_EQ(unheard->received, "");
}

// Keys through the BIOS: INT 09h fills the buffer, INT 16h reads it, INT 10h
// teletype echoes each character, as a shell's line input would.
class BiosEcho : public Guest {
public:
    explicit BiosEcho(pc::Machine& machine) : machine_(machine) {}
    // Loops without end, so the runner has to regain control while the guest waits for a key
    // inside INT 16h.
    void boot() override {
        pc::Registers& regs = machine_.cpu.regs;
        while (true) {
            // AX is set anew on each pass because the call returns the key in it: AH = 0 waits for
            // a key and gives its character in AL.
            regs.ax = 0x0000;
            machine_.cpu.interrupt(0x16);
            uint8_t c = regs.al();
            // A key without a character comes back with AL = 0 and must not be printed.
            if (c == 0) continue;
            // Function 0Eh in AH writes the character in AL and moves the cursor on; BH selects
            // page 0.
            regs.ax = static_cast<uint16_t>(0x0E00 | c);
            regs.bx = 0;
            machine_.cpu.interrupt(0x10);
        }
    }
    bool at_prompt() const override { return true; }
    int errorlevel() const override { return 0; }
    bool resident_busy() const override { return false; }

private:
    pc::Machine& machine_;
};

// Everything lands on row 0, because Enter is echoed as a bare carriage return: the cursor goes
// back to column 0 without a new line. "Hi, you!" is 8 characters, so A follows at column 8, and
// later text overwrites from the left. Three x over "echo 1" leave "xxxo 1". The 24 characters
// given to run are more than the BIOS buffer's 15 keys, so they arrive whole only if typing waits
// for the guest to take them.
TEST(ScenarioRunner, KeysTypedThroughTheBiosAreEchoedBeforeTheNextLine) {
    Scenario scenario = parse_scenario(
        "type \"Hi, you!\"\n"
        "expect screen 0 0 \"Hi, you!\"\n"
        "expect cursor 0 8\n"
        "press Shift+a Ctrl+Shift+b Enter\n"
        "expect screen 0 8 \"A\x02\"\n"
        "expect cursor 0 0\n"
        "run \"echo 123456789 123456789\"\n"
        "expect screen 0 0 \"echo 123456789 123456789\"\n"
        "hold x\n"
        "wait 13\n"
        "release x\n"
        "expect screen 0 0 \"xxxo 1\"\n");  // the make code, then repeats at 10 and 12 ticks
    ASSERT_TRUE(scenario.errors.empty()) << scenario.errors[0].message;
    std::ostringstream out;
    EventLog log(out, true);
    // The guest needs neither the drive nor the console observer; its output reaches the screen
    // through INT 10h.
    GuestFactory echo = [](pc::Machine& machine, const std::filesystem::path&, ConsoleObserver) {
        return std::make_unique<BiosEcho>(machine);
    };
    Tally tally = ScenarioRunner(scenario, "echo.scn", log, echo).run();
    EXPECT_EQ(tally.failed, 0) << out.str();
    EXPECT_EQ(tally.passed, 6) << out.str();
}

}  // namespace
}  // namespace host
