// The keyboard controller: the bytes a program reads from port 60h.

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

// Presses and releases keys and reads the resulting scan code bytes as a keyboard handler would:
// read the data port, then pulse the acknowledge bit to let the next byte in. Repeats depend on
// the clock, so the timed tests collect bytes while moving it in small steps.
TEST(KeyboardController, HoldsEachByteUntilAcknowledged) {
    Machine machine;
    machine.keyboard.press(KeyCode{0x48, true});  // Up: E0 48
    EXPECT_EQ(machine.ports.in(kKeyboardData), 0xE0);
    EXPECT_EQ(machine.ports.in(kKeyboardData), 0xE0) << "reading does not take the byte";
    EXPECT_TRUE(machine.pic.irr() & 0x02);

    machine.ports.out(kSystemControl, kKeyboardAcknowledge);
    machine.ports.out(kSystemControl, 0);
    EXPECT_EQ(machine.ports.in(kKeyboardData), 0x48);
    machine.ports.out(kSystemControl, kKeyboardAcknowledge);
    machine.ports.out(kSystemControl, 0);
    EXPECT_TRUE(machine.keyboard.idle());
}

// Bytes already waiting are returned too, after the first step. A span that is not a multiple of
// the quantum is rounded up to the next one.
std::vector<uint8_t> drain(Machine& machine, Clocks for_clocks) {
    std::vector<uint8_t> bytes;
    for (Clocks t = 0; t < for_clocks; t += Machine::kIdleQuantum) {
        machine.clock.advance(Machine::kIdleQuantum);
        while (!machine.keyboard.idle()) {
            bytes.push_back(machine.ports.in(kKeyboardData));
            machine.ports.out(kSystemControl, kKeyboardAcknowledge);
            machine.ports.out(kSystemControl, 0);
        }
    }
    return bytes;
}

TEST(KeyboardController, HeldKeyRepeatsAfterTenTicksThenEveryTwo) {
    Machine machine;
    machine.keyboard.press(KeyCode{0x1E});  // A
    EXPECT_EQ(drain(machine, 9 * kClocksPerTick), std::vector<uint8_t>{0x1E});
    EXPECT_EQ(drain(machine, 1 * kClocksPerTick), std::vector<uint8_t>{0x1E});  // tick 10
    // Ticks 11 to 14, with repeats at 12 and 14.
    EXPECT_EQ(drain(machine, 4 * kClocksPerTick), (std::vector<uint8_t>{0x1E, 0x1E}));
    machine.keyboard.release(KeyCode{0x1E});
    // The break code is the make code with bit 7 set: 0x1E + 0x80 = 0x9E.
    EXPECT_EQ(drain(machine, 10 * kClocksPerTick), std::vector<uint8_t>{0x9E});
}

TEST(KeyboardController, PauseSendsItsSixBytesAndNoBreak) {
    Machine machine;
    machine.keyboard.press(KeyCode{0x45, false, true});
    machine.keyboard.release(KeyCode{0x45, false, true});
    // Twenty ticks would be enough for repeats, so this also shows that Pause has none.
    EXPECT_EQ(drain(machine, 20 * kClocksPerTick),
              (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
}

}  // namespace
}  // namespace pc
