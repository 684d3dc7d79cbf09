// The speech controller's arguments go through a DOS command tail: built by
// the run-time layer, split again by the controller's start-up. They must
// come out as they went in, empty ones and odd characters included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/psp.h"
#include "dos/runtime.h"
#include "launcher/launcher.h"

namespace launcher {
namespace {

std::vector<std::string> through_tail(const std::vector<std::string>& args) {
    return dos::Runtime::split_arguments(dos::Runtime::build_tail(args));
}

TEST(CommandTail, NothingGivenSurvivesWithItsEmptyArguments) {
    const LauncherState state;
    const std::vector<std::string> args = controller_arguments(state);
    EXPECT_EQ(through_tail(args), args);
    EXPECT_EQ(through_tail(args).size(), 7u);
}

// The count is a character whose code is the count: a tab, a blank or a
// quote among them must stay one argument.
TEST(CommandTail, CountsThatLookLikeSeparatorsSurvive) {
    for (int count : {1, 9, 32, 34, 62}) {
        SCOPED_TRACE(count);
        LauncherState state;
        for (int i = 0; i < count; ++i) keep_argument(state, "arg");
        const std::vector<std::string> args = controller_arguments(state);
        EXPECT_EQ(through_tail(args), args);
    }
}

// The longest values the launcher stores, in the characters that cost most
// in a tail, still fit DOS's 126 characters and come through whole.
TEST(CommandTail, LongestStoredValuesFitTheTail) {
    LauncherState state;
    state.com_digit = '"';
    state.lpt_digit = '"';
    state.irq = '"';
    parse_base(state, "BASE=" + std::string(40, '"'));
    for (int i = 0; i < '"'; ++i) keep_argument(state, std::string(40, '"'));

    const std::vector<std::string> args = controller_arguments(state);
    const std::string tail = dos::Runtime::build_tail(args);
    EXPECT_LE(tail.size(), dos::psp::kTailMax);
    EXPECT_EQ(dos::Runtime::split_arguments(tail), args);
}

}  // namespace
}  // namespace launcher
