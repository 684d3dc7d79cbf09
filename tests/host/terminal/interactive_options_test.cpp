// The interactive command line: what it takes, and every way it is wrong
// said before a terminal or a drive is touched (a usage error).

#include "host/terminal/interactive_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// Hands argument lists to parse_options() and checks either the options that come back or the
// error text left beside an empty result. Nothing here opens a device or a file, so the paths
// named need not exist.
std::optional<InteractiveOptions> parsed(std::vector<std::string_view> args, std::string& error) {
    return parse_options(std::span<const std::string_view>(args), error);
}

TEST(InteractiveOptions, EverySpeechOutputItNamesPassesThrough) {
    for (std::string_view choice : {"espeak", "speechd", "captions", "serial:/dev/ttyS0",
                                    "serial:/dev/ttyUSB0,19200", "transcript:speech.txt"}) {
        std::string error;
        std::optional<InteractiveOptions> options = parsed({"--synth", choice, "--", "vi"}, error);
        ASSERT_TRUE(options) << choice << ": " << error;
        EXPECT_EQ(options->synth, std::string(choice));
        // The "--" separates yaro's own options from the program and is not kept as part of the
        // program's command.
        EXPECT_EQ(options->program, std::vector<std::string>{"vi"});
    }
}

TEST(InteractiveOptions, ABadSpeechOutputIsAUsageError) {
    struct Case {
        std::string_view choice;
        std::string_view says;
    };
    // 9601 is a number but no usable rate, while "fast" is no number at all, and each has its own
    // message.
    for (const Case& c : std::vector<Case>{
             {"bogus", "--synth: no such speech output: bogus"},
             {"serial:", "no serial device named"},
             {"serial:/dev/ttyS0,9601", "cannot run at 9601 baud"},
             {"serial:/dev/ttyS0,fast", "not a speed: fast"},
             {"transcript:", "transcript: needs a file name"},
         }) {
        std::string error;
        EXPECT_FALSE(parsed({"--synth", c.choice}, error)) << c.choice;
        // Only a part of the message is looked for, so text around it may change.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.choice << ": " << error;
    }
}

}  // namespace
}  // namespace host
