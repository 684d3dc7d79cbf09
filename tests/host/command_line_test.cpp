/*
 * Runs yaro's command line in process and judges it by what it leaves behind: exit status,
 * standard output and standard error. A helper passes the arguments to yaro_main with two string
 * streams and a callback that hands over a fake system in place of DOS. The scenarios are real
 * files in a temporary folder, so option parsing, reading, running and the final tally are all
 * exercised together.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/scenario/temporary_drive.h"
#include "tests/host/scenario/fake_system.h"

namespace host {
namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

// The options reach `chosen` only when yaro_main calls back for a system; a run that ends before
// that leaves it as the caller set it. The factory refers to `system`, which must outlive the
// call.
Result yaro(std::vector<std::string_view> args, FakeSystem& system,
            ScriptOptions* chosen = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    int status = yaro_main(args, out, err, [&](const ScriptOptions& options) {
        if (chosen) *chosen = options;
        return system.factory();
    });
    return {status, out.str(), err.str()};
}

TEST(CommandLine, UsageHelpAndVersion) {
    FakeSystem system;
    Result bare = yaro({}, system);
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("usage: yaro script"), std::string::npos);
    Result help = yaro({"--help"}, system);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: yaro script"), std::string::npos);
    Result version = yaro({"--version"}, system);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "yaro " + std::string(kVersion) + "\n");
    // An unknown command, a missing file and an unknown option all end with status 2, with the
    // usage on the error stream only.
    for (std::vector<std::string_view> wrong :
         {std::vector<std::string_view>{"play"}, std::vector<std::string_view>{"script"},
          std::vector<std::string_view>{"script", "--loud", "a.scn"}}) {
        Result result = yaro(wrong, system);
        EXPECT_EQ(result.status, 2) << wrong[0];
        EXPECT_NE(result.err.find("usage:"), std::string::npos);
        EXPECT_TRUE(result.out.empty());
    }
}

TEST(CommandLine, ScriptTalliesEveryFileAndFailsIfAnythingFailed) {
    TemporaryDrive folder;
    std::string good = (folder.root() / "good.scn").string();
    std::string bad = (folder.root() / "bad.scn").string();
    // Only expectations are counted: the echo and cls lines add nothing, so this file gives 2
    // passed.
    std::ofstream(good) << "echo \"hello\"\nexpect nofile X.TXT\ncls\nexpect screen 0 0 \"  \"\n";
    std::ofstream(bad) << "cls\nexpect screen 0 0 \"C\"\n";

    FakeSystem system;
    Result passing = yaro({"script", good}, system);
    EXPECT_EQ(passing.status, 0);
    EXPECT_NE(passing.out.find("0.00 hello\n"), std::string::npos) << passing.out;
    EXPECT_TRUE(passing.out.ends_with("\n2 passed, 0 failed\n")) << passing.out;

    Result both =
        yaro({"script", "--quiet", good, bad, folder.root().string() + "/missing.scn"}, system);
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, "1.00 FAIL " + bad +
                            ":2: the screen has \" \" at 0 0; expected \"C\"\n"
                            "0.00 FAIL " +
                            folder.root().string() +
                            "/missing.scn:0: cannot read the scenario file\n"
                            "2 passed, 2 failed\n");
}

TEST(CommandLine, HostProgramsOnlyWhenTheCommandLineAllowsThem) {
    TemporaryDrive folder;
    std::string good = (folder.root() / "good.scn").string();
    std::ofstream(good) << "echo \"hello\"\n";
    FakeSystem system;
    // Starts as true, so the false found after the first run must have come from the command line.
    ScriptOptions chosen{.host_programs = true};
    EXPECT_EQ(yaro({"script", good}, system, &chosen).status, 0);
    EXPECT_FALSE(chosen.host_programs);
    EXPECT_EQ(yaro({"script", "--host-programs", good}, system, &chosen).status, 0);
    EXPECT_TRUE(chosen.host_programs);
}

}  // namespace
}  // namespace host
