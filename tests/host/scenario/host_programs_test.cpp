// BRIDGE in a scenario runs a host program only when yaro script's command
// line allows it.

#include <gtest/gtest.h>

#include <sstream>

#include "host/scenario/dos_guest.h"
#include "host/scenario/event_log.h"
#include "host/scenario/parser.h"
#include "host/scenario/runner.h"

namespace host {
namespace {

Tally run_text(const std::string& text, bool host_programs, std::string& events) {
    Scenario scenario = parse_scenario(text);
    EXPECT_TRUE(scenario.errors.empty());
    std::ostringstream out;
    EventLog log(out, false);
    Tally tally = ScenarioRunner(scenario, "test.scn", log, dos_guest(host_programs)).run();
    events = out.str();
    return tally;
}

TEST(HostPrograms, BridgeRunsAHostProgramOnlyWhenAllowed) {
    // The wait gives the host program the real time it needs to end.
    const std::string scenario =
        "run \"BRIDGE /bin/sh -c \\\"exit 5\\\"\"\n"
        "wait 40\n"
        "expect errorlevel 5\n";
    std::string events;
    Tally allowed = run_text(scenario, true, events);
    EXPECT_EQ(allowed.failed, 0) << events;
    EXPECT_EQ(allowed.passed, 1);

    const std::string refused =
        "run \"BRIDGE /bin/sh -c \\\"exit 5\\\"\"\n"
        "expect console has \"BRIDGE: host programs are not available here\\n\"\n"
        "expect errorlevel 1\n";
    Tally without = run_text(refused, false, events);
    EXPECT_EQ(without.failed, 0) << events;
    EXPECT_EQ(without.passed, 2);
}

TEST(HostPrograms, TheLineWaitsForAHostProgramThatHasNotAnsweredYet) {
    // The program sleeps before it prints and then reads: only the read is
    // a wait for a key, so the line settles with the answer on the screen.
    std::string events;
    Tally tally = run_text(
        "run \"BRIDGE /bin/sh -c \\\"sleep 2; echo late; read x\\\"\"\n"
        "expect screen 0 0 \"late\"\n",
        true, events);
    EXPECT_EQ(tally.failed, 0) << events;
    EXPECT_EQ(tally.passed, 1);
}

}  // namespace
}  // namespace host
