// The CRT controller: the cursor registers and the status port.

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace pc {
namespace {

// Sets the cursor address through each adapter's index and data port pair, and polls the colour
// status port for its retrace bit.
TEST(Crtc, CursorRegistersAndToggingRetrace) {
    Machine machine;
    machine.ports.out(kCrtcColourIndex, crtc::kCursorHigh);
    machine.ports.out(kCrtcColourIndex + 1, 0x07);
    machine.ports.out(kCrtcColourIndex, crtc::kCursorLow);
    machine.ports.out(kCrtcColourIndex + 1, 0xD0);
    EXPECT_EQ(machine.crtc.cursor_address(), 0x07D0);

    bool seen_on = false, seen_off = false;
    // The test does not advance the clock itself, so the status reads alone have to show both
    // states within eight tries.
    for (int i = 0; i < 8; ++i) {
        bool retrace = machine.ports.in(kColourStatus) & kStatusHorizontalRetrace;
        (retrace ? seen_on : seen_off) = true;
    }
    EXPECT_TRUE(seen_on && seen_off);
}

TEST(Crtc, MonochromeAdapterAnswersAtItsOwnPorts) {
    Machine machine(MachineOptions{VideoAdapter::kMono});
    machine.ports.out(kCrtcMonoIndex, crtc::kCursorLow);
    machine.ports.out(kCrtcMonoIndex + 1, 0x42);
    // The high cursor byte was not written, so it counts as zero.
    EXPECT_EQ(machine.crtc.cursor_address(), 0x0042);
    EXPECT_EQ(machine.ports.in(kCrtcColourIndex + 1), 0xFF);
}

}  // namespace
}  // namespace pc
