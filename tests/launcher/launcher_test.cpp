#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {
namespace {

// DOS ending the launcher once the speech controller runs in its place:
// the real exec unwinds the launcher's frames, and so does this.
struct Replaced {};

struct SerialCall {
    uint16_t port;
    uint8_t parameters;
};

struct ExecCall {
    std::string path;
    std::vector<std::string> args;
};

// Records what the launcher asks of the machine. Programs whose path is
// in `runnable` replace the launcher; any other exec fails.
class RecordingSystem : public LauncherSystem {
public:
    std::set<std::string> runnable;
    std::string output;
    std::vector<SerialCall> serial;
    std::vector<ExecCall> execs;

    void print(std::string_view text) override { output.append(text); }
    void serial_initialise(uint16_t port, uint8_t parameters) override {
        serial.push_back({port, parameters});
    }
    void exec(std::string_view path, const std::vector<std::string>& args) override {
        execs.push_back({std::string(path), args});
        if (runnable.contains(std::string(path))) throw Replaced{};
    }
};

std::vector<std::string> split(std::string_view command_line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(command_line)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Runs the launcher on a command line; nullopt when the speech controller
// replaced it, else its exit code.
std::optional<int> run(RecordingSystem& system, std::string_view command_line) {
    const std::vector<std::string> argv = split(command_line);
    try {
        return launcher_main(argv, system);
    } catch (const Replaced&) {
        return std::nullopt;
    }
}

const std::string kUsageLines =
    "\nError:  Unable to invoke speech controller program.\n"
    "\nUsage:   YARO [drive:][pathname]speechdevice\n"
    "\nWhere \"speechdevice\" is the type of synthesizer\n"
    "you are using.\n";

// A run that reaches the speech controller: the port it set up (if any),
// the program and its seven arguments.
struct LaunchCase {
    const char* command_line;
    std::optional<uint16_t> port;
    uint8_t parameters;
    const char* path;
    std::vector<std::string> args;
};

class LaunchTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTest, InitialisesThePortAndRunsTheController) {
    const LaunchCase& c = GetParam();
    RecordingSystem system;
    system.runnable.insert(c.path);

    EXPECT_EQ(run(system, c.command_line), std::nullopt);

    if (c.port) {
        ASSERT_EQ(system.serial.size(), 1u);
        EXPECT_EQ(system.serial[0].port, *c.port);
        EXPECT_EQ(system.serial[0].parameters, c.parameters)
            << std::hex << "got 0x" << int{system.serial[0].parameters};
    } else {
        EXPECT_TRUE(system.serial.empty());
    }
    ASSERT_EQ(system.execs.size(), 1u);
    EXPECT_EQ(system.execs[0].path, c.path);
    EXPECT_EQ(system.execs[0].args, c.args);
    EXPECT_EQ(system.output, "");
}

const std::string F = "F";
const std::string kBase = "\x01";

INSTANTIATE_TEST_SUITE_P(
    CommandLines, LaunchTest,
    ::testing::Values(
        // The synthesizer's own settings: 1200 baud, no parity, 1 stop, 8 data.
        LaunchCase{"YARO DECTLK", 0, 0x83, "DECTLK.EXE", {F, F, F, F, F, "", ""}},
        // Directory kept, name upper-cased; only the parity is the user's.
        LaunchCase{"YARO C:\\SPEECH\\acntsa COM2:,E", 1, 0xFA, "C:\\SPEECH\\ACNTSA.EXE",
                   {"2", F, F, F, F, "", ""}},
        LaunchCase{"YARO BNS COM1:2400,N,8,2", 0, 0xA7, "BNS.EXE", {"1", F, F, F, F, "", ""}},
        LaunchCase{"YARO PSS BASE=2F8 IRQ=3", 0, 0xE2, "PSS.EXE", {F, F, kBase, "2F8", "3", "", ""}},
        // The device name is at most six characters of the file name.
        LaunchCase{"YARO ACNTSA2", 0, 0xE2, "ACNTSA.EXE", {F, F, F, F, F, "", ""}},
        // No colon: the digit is taken and the argument is passed on as well.
        LaunchCase{"YARO BNS COM1", 0, 0xE3, "BNS.EXE", {"1", F, F, F, F, "\x01", "COM1"}},
        // Unknown device: the port is left alone, the program still runs.
        LaunchCase{"YARO NOSUCH COM2:2400", std::nullopt, 0, "NOSUCH.EXE", {"2", F, F, F, F, "", ""}},
        // Keywords in any case, values as typed; lower-case parity adds nothing.
        LaunchCase{"yaro dectlk com2:2400,e,7,2 base=3e8 irq=4 lpt1", 1, 0xA6, "DECTLK.EXE",
                   {"2", "1", kBase, "3e8", "4", "", ""}},
        // Only the first of the other arguments goes on; the count says how many.
        LaunchCase{"YARO BNS first LPT2 second third", 0, 0xE3, "BNS.EXE",
                   {F, "2", F, F, F, "\x03", "first"}},
        // Empty fields keep the synthesizer's values.
        LaunchCase{"YARO DECTLK COM2:,,,2", 1, 0x87, "DECTLK.EXE", {"2", F, F, F, F, "", ""}},
        LaunchCase{"YARO DECTLK COM4:,O", 3, 0x8B, "DECTLK.EXE", {"4", F, F, F, F, "", ""}},
        // A character other than ',' after the parity: the rest is ignored.
        LaunchCase{"YARO BNS COM1:9600,EX,7,2", 0, 0xFB, "BNS.EXE", {"1", F, F, F, F, "", ""}},
        // A baud text that is no rate leaves the baud bits 0 (110 baud).
        LaunchCase{"YARO BNS COM1:19200", 0, 0x03, "BNS.EXE", {"1", F, F, F, F, "", ""}},
        // A given extension is kept and the device is still recognised.
        LaunchCase{"YARO d:bns.com", 0, 0xE3, "D:BNS.COM", {F, F, F, F, F, "", ""}},
        // Later parameters win over earlier ones.
        LaunchCase{"YARO DECTLK COM1:300 COM2:4800,,7", 1, 0xC2, "DECTLK.EXE",
                   {"2", F, F, F, F, "", ""}}));

TEST(Launcher, AloneGivesTheErrorAndUsageAndExitCode4) {
    RecordingSystem system;
    EXPECT_EQ(run(system, "YARO"), kExitFailure);
    EXPECT_EQ(system.output, kUsageLines);
    EXPECT_TRUE(system.serial.empty());
    // The name it tries cannot be a file's.
    ASSERT_EQ(system.execs.size(), 1u);
    EXPECT_EQ(system.execs[0].path, "      .EXE");
}

TEST(Launcher, ControllerThatCannotRunGivesTheErrorAndUsageAfterThePortIsSet) {
    RecordingSystem system;
    EXPECT_EQ(run(system, "YARO DECTLK"), kExitFailure);
    EXPECT_EQ(system.output, kUsageLines);
    ASSERT_EQ(system.serial.size(), 1u);
    ASSERT_EQ(system.execs.size(), 1u);
}

TEST(Launcher, ComWithNothingAfterTheColonEndsBeforeAnythingElse) {
    for (const char* command_line : {"YARO DECTLK COM1:", "YARO DECTLK LPT1 com2: IRQ=4"}) {
        SCOPED_TRACE(command_line);
        RecordingSystem system;
        system.runnable.insert("DECTLK.EXE");
        EXPECT_EQ(run(system, command_line), kExitFailure);
        EXPECT_EQ(system.output, "\nerror in com parameters");
        EXPECT_TRUE(system.serial.empty());
        EXPECT_TRUE(system.execs.empty());
    }
}

// Values too long for their room reach the speech controller cut to it.
TEST(Launcher, OverlongTextsAreCutToTheirRoom) {
    RecordingSystem system;
    system.runnable.insert("BNS.EXE");
    run(system, "YARO BNS COM1:960000000000000000,E BASE=0123456789ABCDEFGH abcdefghijklmnopqrstuvwxyz");

    ASSERT_EQ(system.execs.size(), 1u);
    const std::vector<std::string>& args = system.execs[0].args;
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[3], "0123456789ABCD");
    EXPECT_EQ(args[6], "abcdefghijklmnopqrs");
    // The cut baud text is no rate; the parity after it is still read.
    ASSERT_EQ(system.serial.size(), 1u);
    EXPECT_EQ(system.serial[0].parameters, 0x1B);
}

// The name of the program run, and the device name, from the first argument.
struct PathCase {
    std::vector<std::string> argv;
    const char* path;
    const char* device;
};

TEST(ProgramPath, SplitsDriveDirectoryNameAndExtension) {
    const PathCase cases[] = {
        {{"YARO", "DECTLK"}, "DECTLK.EXE", "DECTLK"},
        {{"YARO", "C:\\SPEECH\\acntsa"}, "C:\\SPEECH\\ACNTSA.EXE", "acntsa"},
        {{"YARO", "ACNTSA2"}, "ACNTSA.EXE", "ACNTSA"},
        {{"YARO", "c:/tools/pss.x"}, "C:/TOOLS/PSS.X", "pss"},
        // A dot in a directory is no extension.
        {{"YARO", "v1.2\\bns"}, "V1.2\\BNS.EXE", "bns"},
        {{"YARO", "LONGNAME.COM"}, "LONGNA.COM", "LONGNA"},
        // No file name: six blanks stand for it.
        {{"YARO", "C:\\SPEECH\\"}, "C:\\SPEECH\\      .EXE", "      "},
        {{"YARO", "D:"}, "D:      .EXE", "      "},
        {{"YARO", ".EXE"}, "      .EXE", "      "},
        {{"YARO"}, "      .EXE", "      "},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.argv.back());
        Text<kDeviceRoom> device;
        EXPECT_EQ(program_path(c.argv, device), c.path);
        EXPECT_EQ(device.view(), c.device);
    }
}

TEST(InitPort, EveryBaudRateSetsItsBits) {
    const std::pair<const char*, uint8_t> rates[] = {
        {"110", 0x00},  {"150", 0x20},  {"300", 0x40},  {"600", 0x60},
        {"1200", 0x80}, {"2400", 0xA0}, {"4800", 0xC0}, {"9600", 0xE0},
    };
    for (const auto& [rate, bits] : rates) {
        SCOPED_TRACE(rate);
        RecordingSystem system;
        run(system, std::string("YARO BNS COM1:") + rate + ",O,7");
        ASSERT_EQ(system.serial.size(), 1u);
        EXPECT_EQ(system.serial[0].parameters, bits | 0x08 | 0x02);
    }
}

TEST(InitPort, EachSynthesizerHasItsOwnSettings) {
    const std::pair<const char*, uint8_t> devices[] = {
        {"acntsa", 0xE2}, {"Dectlk", 0x83}, {"BNS", 0xE3}, {"pss", 0xE2},
    };
    for (const auto& [device, parameters] : devices) {
        SCOPED_TRACE(device);
        RecordingSystem system;
        run(system, std::string("YARO ") + device);
        ASSERT_EQ(system.serial.size(), 1u);
        EXPECT_EQ(system.serial[0].parameters, parameters);
    }
}

TEST(InitPort, PortNumberComesFromTheComDigit) {
    const std::pair<char, uint16_t> digits[] = {{'F', 0}, {'1', 0}, {'2', 1}, {'3', 2}, {'4', 3}};
    for (const auto& [digit, port] : digits) {
        LauncherState state;
        state.com_digit = digit;
        EXPECT_EQ(port_number(state), port) << digit;
    }
}

// One argument offered to each parser, and the state it leaves.
TEST(Parsers, RecogniseTheirKindAndStoreWhatTheyFind) {
    LauncherState state;
    EXPECT_EQ(parse_com(state, "LPT1"), 0);
    EXPECT_EQ(parse_lpt(state, "COM1:"), 0);
    EXPECT_EQ(parse_base(state, "IRQ=5"), 0);
    EXPECT_EQ(parse_irq(state, "BASE=5"), 0);
    EXPECT_EQ(parse_base(state, "xBASE=5"), 0);
    EXPECT_EQ(parse_base(state, "BAS"), 0);
    EXPECT_EQ(parse_com(state, "CO"), 0);
    EXPECT_EQ(state.com_digit, 'F');
    EXPECT_EQ(state.lpt_digit, 'F');
    EXPECT_EQ(state.base_flag, 'F');
    EXPECT_EQ(state.irq, 'F');

    EXPECT_EQ(parse_lpt(state, "lpt3"), 2);
    EXPECT_EQ(state.lpt_digit, '3');
    EXPECT_EQ(parse_irq(state, "Irq=7x"), 4);
    EXPECT_EQ(state.irq, '7');
    EXPECT_EQ(parse_com(state, "COM9:"), kComParameterError);
    EXPECT_EQ(state.com_digit, '9');
}

TEST(Parsers, ComFieldsStopWhereTheArgumentEnds) {
    LauncherState state;
    EXPECT_EQ(parse_com(state, "COM2:4800,O"), 1);
    EXPECT_EQ(state.baud.view(), "4800");
    EXPECT_EQ(state.parity, 'O');
    EXPECT_EQ(state.data_bits, 'F');
    EXPECT_EQ(state.stop_bits, 'F');

    LauncherState fields;
    EXPECT_EQ(parse_com(fields, "COM1:,,7,"), 1);
    EXPECT_EQ(fields.baud.view(), "F");
    EXPECT_EQ(fields.parity, 'F');
    EXPECT_EQ(fields.data_bits, '7');
    EXPECT_EQ(fields.stop_bits, 'F');
}

// A keyword without its one-character value leaves the value as it was;
// BASE= with nothing after it stores the empty text.
TEST(Parsers, KeywordsWithoutAValue) {
    LauncherState state;
    EXPECT_EQ(parse_com(state, "COM"), 0);
    EXPECT_EQ(state.com_digit, 'F');
    EXPECT_EQ(parse_lpt(state, "LPT"), 2);
    EXPECT_EQ(state.lpt_digit, 'F');
    EXPECT_EQ(parse_irq(state, "IRQ="), 4);
    EXPECT_EQ(state.irq, 'F');
    EXPECT_EQ(parse_base(state, "BASE="), 3);
    EXPECT_EQ(state.base_flag, kBaseGiven);
    EXPECT_EQ(state.base_text.view(), "");
}

TEST(KeepArgument, FullTableDropsFurtherArguments) {
    LauncherState state;
    for (std::size_t i = 0; i < kArgumentSlots; ++i) {
        ASSERT_EQ(keep_argument(state, std::string("x").append(std::to_string(i))), 1);
    }
    EXPECT_EQ(keep_argument(state, "overflow"), 0);
    EXPECT_EQ(state.count, kArgumentSlots);
    EXPECT_EQ(state.arguments[0].view(), "x0");
    EXPECT_EQ(state.arguments[kArgumentSlots - 1].view(), "x62");
}

}  // namespace
}  // namespace launcher
