// A scenario on DOS ends within its limits whatever its programs do: one
// that never waits for a key, one of the host that prints without end.
// BRIDGE's program keeps the PC's time to the real clock, so the limit of
// settling is short here.

#include <gtest/gtest.h>

#include <sstream>

#include "host/scenario/dos_guest.h"
#include "host/scenario/event_log.h"
#include "host/scenario/parser.h"
#include "host/scenario/runner.h"

namespace host {
namespace {

struct Outcome {
    Tally tally;
    std::string output;
};

// Settling given up on after 40 ticks, not the usual 5460.
Outcome run_text(const std::string& text, bool host_programs) {
    Scenario scenario = parse_scenario(text);
    EXPECT_TRUE(scenario.errors.empty());
    std::ostringstream out;
    EventLog log(out, true);
    RunnerLimits limits;
    limits.settle = 40 * pc::kClocksPerTick;
    Tally tally =
        ScenarioRunner(scenario, "test.scn", log, dos_guest(host_programs), limits).run();
    return {tally, out.str()};
}

TEST(ScenarioLimits, ABatchLoopFailsItsLineAndTheConsoleIsQuotedByItsEnd) {
    Outcome loop = run_text(
        "file LOOP.BAT \":A\\r\\nGOTO A\\r\\n\"\n"
        "run \"LOOP\"\n"
        "expect console has \"x\"\n",
        false);
    EXPECT_EQ(loop.tally.passed, 0);
    EXPECT_EQ(loop.tally.failed, 2);
    EXPECT_NE(loop.output.find("FAIL test.scn:2: the machine did not settle within 40 ticks: "),
              std::string::npos)
        << loop.output.substr(0, 2000);
    // The loop echoed its lines all that time; the message has their end.
    size_t console = loop.output.find("FAIL test.scn:3: the console had \"");
    ASSERT_NE(console, std::string::npos) << loop.output.substr(0, 2000);
    std::string message = loop.output.substr(console, loop.output.find('\n', console) - console);
    EXPECT_LT(message.size(), 4 * 2000u + 200);  // an escaped byte is at most four characters
    EXPECT_NE(message.find("GOTO A\\n\" (the last 2000 of "), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with(" characters), which does not contain \"x\"")) << message;
}

TEST(ScenarioLimits, ABatchThatNeverWaitsIsNotSettledByItsLooksAtTheKeyboard) {
    // Between lines the shell asks whether a key has come (for Ctrl+C);
    // finding none is not waiting for one, so none of these settles.
    for (const char* batch : {
             "@ECHO OFF\\r\\n:A\\r\\nGOTO A\\r\\n",
             "@ECHO OFF\\r\\n:A\\r\\nIF EXIST LOOP.BAT GOTO A\\r\\n",
             "@ECHO OFF\\r\\nLOOP\\r\\n",
             "@ECHO OFF\\r\\n:A\\r\\nCOPY LOOP.BAT X.BAT >NUL\\r\\nGOTO A\\r\\n",
         }) {
        Outcome loop = run_text(std::string("file LOOP.BAT \"") + batch +
                                    "\"\nrun \"LOOP\"\nexpect prompt\n",
                                false);
        EXPECT_EQ(loop.tally.passed, 0) << batch << "\n" << loop.output;
        EXPECT_EQ(loop.tally.failed, 2) << batch << "\n" << loop.output;
        EXPECT_NE(loop.output.find("FAIL test.scn:2: the machine did not settle within 40 ticks: "
                                   "the foreground program (COMMAND) is not waiting for a key"),
                  std::string::npos)
            << batch << "\n" << loop.output;
    }
}

TEST(ScenarioLimits, AKeyTypedIntoAnEndlessBatchEndsTheScenarioWithoutIdlePoints) {
    // The loop's look for Ctrl+C finds the x from then on, and the machine
    // never idles again: after the limit of real time without an idle point
    // the line fails and the scenario stops (the prompt is not looked for).
    Scenario scenario = parse_scenario(
        "file LOOP.BAT \"@ECHO OFF\\r\\n:A\\r\\nGOTO A\\r\\n\"\n"
        "run \"LOOP\"\n"
        "type \"x\"\n"
        "expect prompt\n");
    std::ostringstream out;
    EventLog log(out, true);
    RunnerLimits limits;
    limits.settle = 40 * pc::kClocksPerTick;
    limits.without_idle = std::chrono::milliseconds(300);
    Tally tally = ScenarioRunner(scenario, "test.scn", log, dos_guest(false), limits).run();
    EXPECT_EQ(tally.passed, 0);
    EXPECT_EQ(tally.failed, 2) << out.str();
    EXPECT_NE(out.str().find("FAIL test.scn:3: the machine has reached no idle point for 0.3 s of "
                             "real time (COMMAND runs without waiting); the scenario stops here"),
              std::string::npos)
        << out.str();
}

TEST(ScenarioLimits, AnEndlessBatchFailsAtTheUsualLimit) {
    Scenario scenario = parse_scenario(
        "file LOOP.BAT \"@ECHO OFF\\r\\n:A\\r\\nGOTO A\\r\\n\"\n"
        "run \"LOOP\"\n");
    std::ostringstream out;
    EventLog log(out, true);
    Tally tally = ScenarioRunner(scenario, "test.scn", log, dos_guest(false)).run();
    EXPECT_EQ(tally.failed, 1);
    EXPECT_NE(out.str().find("FAIL test.scn:2: the machine did not settle within 5460 ticks: "
                             "the foreground program (COMMAND) is not waiting for a key"),
              std::string::npos)
        << out.str();
}

TEST(ScenarioLimits, AChordOfAHundredThousandKeysIsTakenKeyAfterKey) {
    // Each key's interrupt comes after the last one's end, not inside it,
    // and the line is read in one pass: the chord settles like a short one.
    std::string chord = "Shift";
    for (int key = 1; key < 100000; ++key) chord += "+Shift";
    Outcome outcome =
        run_text("press " + chord + "+a\nexpect prompt\nrun \"\"\nexpect prompt\n", false);
    EXPECT_EQ(outcome.tally.failed, 0) << outcome.output.substr(0, 2000);
    EXPECT_EQ(outcome.tally.passed, 2);
}

TEST(ScenarioLimits, AHostProgramThatPrintsWithoutEndEndsItsLineWithinTheLimit) {
    // Each screenful of numbers differs from the last: the line fails at
    // the limit, and the lines after it run (the numbers stay far from ten
    // million). The same line over and over may leave the screen as it is
    // (settled) or not, as the terminal's reads fall; either way the line
    // ends within the limit and the next ones run.
    struct Case {
        const char* program;
        const char* screen;
        bool settles_never;
    };
    for (const Case& streaming : {Case{"seq -w 1000000000", "23 0 \"000\"", true},
                                  Case{"yes", "1 0 \"y\"", false}}) {
        Outcome outcome = run_text(std::string("run \"BRIDGE ") + streaming.program +
                                       "\"\nwait 10\nexpect screen " + streaming.screen + "\n",
                                   true);
        EXPECT_EQ(outcome.tally.passed, 1) << streaming.program << "\n" << outcome.output;
        if (streaming.settles_never) {
            EXPECT_EQ(outcome.tally.failed, 1);
        } else {
            EXPECT_LE(outcome.tally.failed, 1);
        }
        if (outcome.tally.failed > 0) {
            EXPECT_NE(outcome.output.find(
                          "FAIL test.scn:1: the machine did not settle within 40 ticks: "),
                      std::string::npos)
                << streaming.program << "\n" << outcome.output;
        }
    }
}

}  // namespace
}  // namespace host
