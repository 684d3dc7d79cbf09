// The same scenario gives the same events, to the tick, every time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "host/scenario/dos_guest.h"
#include "host/scenario/event_log.h"
#include "host/scenario/runner.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::string run_once(const fs::path& file) {
    std::ostringstream out;
    EventLog log(out, false);
    Tally tally = run_scenario_file(file, log, dos_guest());
    EXPECT_EQ(tally.passed, 1);
    EXPECT_EQ(tally.failed, 0);
    return out.str();
}

TEST(Determinism, TheSameInputGivesTheSameEventLog) {
    std::random_device random;
    fs::path file = fs::temp_directory_path() / ("determinism-" + std::to_string(random()) +
                                                 std::to_string(::getpid()) + ".scn");
    // Keys, speech, serial flow, beeps, the timer and screen writes all in
    // one run: the resident controller, a resident clock, the shell and EDIT.
    std::ofstream(file) << "run \"YARO DECTLK\"\n"
                           "run \"CLOCK\"\n"
                           "wait 40\n"
                           "type \"echo hello\"\n"
                           "press Enter\n"
                           "run \"EDIT NOTE.TXT\"\n"
                           "type \"some text\"\n"
                           "press F2 Esc\n"
                           "expect file NOTE.TXT \"some text\"\n";
    std::string first = run_once(file);
    std::string second = run_once(file);
    fs::remove(file);

    EXPECT_NE(first.find("system ready"), std::string::npos) << first;
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace host
