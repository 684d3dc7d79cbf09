// The resident's answer to "is anything under way": timed waits, pending
// commands, routes and complete screen-echo words, and nothing else.

#include "controller/core/activity.h"

#include <gtest/gtest.h>

#include <string_view>

#include "controller/core/resident.h"
#include "controller/commands/command_numbers.h"
#include "controller/review/reading.h"
#include "controller/review/routing.h"
#include "tests/controller/review/review_test_support.h"

namespace controller {
namespace {

using testing::ReviewPc;

TEST(Activity, ATimedWaitIsUnderWayForItsLengthOnly) {
    ReviewPc pc;
    EXPECT_FALSE(work_under_way(pc.resident));
    int idles = 0, busy = 0;
    pc.watch.each = [&](pc::Machine&) {
        ++idles;
        if (work_under_way(pc.resident)) ++busy;
    };
    delay_ticks(pc.resident, 2);
    pc.watch.each = nullptr;
    EXPECT_GT(idles, 0);
    EXPECT_EQ(busy, idles) << "every idle point of the delay";
    EXPECT_FALSE(work_under_way(pc.resident));
    {
        TimedWait outer(pc.resident);
        {
            TimedWait inner(pc.resident);
        }
        EXPECT_TRUE(work_under_way(pc.resident)) << "nested waits count until the last ends";
    }
    EXPECT_FALSE(work_under_way(pc.resident));
}

TEST(Activity, APendingCommandARouteOrAPlayingMacroIsUnderWay) {
    ReviewPc pc;
    set_pending_command(pc.resident, command::kSayAll);
    EXPECT_TRUE(work_under_way(pc.resident));
    pc.resident.reading.pending_command = 0;
    route_start(pc.resident, kRouteRow, 3, 10);
    EXPECT_TRUE(work_under_way(pc.resident));
    pc.resident.route.route_active = 0;
    EXPECT_FALSE(work_under_way(pc.resident));
    pc.resident.macros.playback = 4;  // the next pair of a record
    EXPECT_TRUE(work_under_way(pc.resident));
    pc.resident.macros.playback = -1;
    EXPECT_FALSE(work_under_way(pc.resident));
}

TEST(Activity, OnlyACompleteScreenEchoWordIsUnderWay) {
    struct Case {
        std::string_view ring;  // what the capture ring holds, unread
        bool screen_echo;
        bool under_way;
    };
    const Case cases[] = {
        {"", true, false},
        {"one", true, false},          // partial: only the quiet flush sends it
        {"\xFFone", true, false},      // a run's opening separator is no word
        {"one two", true, true},       // "one" is complete
        {"\xFFone\xFFtwo", true, true},
        {"one two", false, false},     // screen echo off: nothing will send it
    };
    for (const Case& c : cases) {
        ReviewPc pc;
        EchoState& echo = pc.resident.echo;
        for (char byte : c.ring) echo.ring[echo.ring_write++] = static_cast<uint8_t>(byte);
        echo.text_pending = c.ring.empty() ? 0 : kTextCaptured;
        pc.resident.settings.general.screen_echo = c.screen_echo ? 1 : 0;
        EXPECT_EQ(work_under_way(pc.resident), c.under_way) << "ring \"" << c.ring << "\"";
    }
    ReviewPc sending;
    sending.resident.echo.output_count = 3;  // a word on its way to the synthesizer
    EXPECT_TRUE(work_under_way(sending.resident));
}

}  // namespace
}  // namespace controller
