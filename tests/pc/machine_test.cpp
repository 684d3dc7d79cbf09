// How time moves at idle points: by a quantum, but never past the next
// thing that happens, so a fast device is served when it is done.

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace pc {
namespace {

class RecordingPeer : public SerialPeer {
public:
    void receive(uint8_t byte) override { bytes.push_back(byte); }
    std::vector<uint8_t> bytes;
};

// Moves time as far as it is allowed: a host that lets a sleeping
// machine catch up with the real time that passed.
class FarMover : public IdleHandler {
public:
    void on_idle(Machine&) override {}
    Clocks idle_target(const Machine&, Clocks) override { return kNever; }
};

TEST(MachineIdle, MovesOneQuantumWhenNothingComesSooner) {
    Machine machine;
    Clocks start = machine.now();
    machine.idle();
    EXPECT_EQ(machine.now(), start + Machine::kIdleQuantum);
}

TEST(MachineIdle, StopsWhenTheUartHasSentItsByte) {
    Machine machine;
    RecordingPeer peer;
    machine.com1.connect(&peer);
    machine.com1.set_speedup(kFastLineSpeedup);
    machine.ports.out(kCom1Base, 'a');
    Clocks done = machine.com1.next_event();
    ASSERT_LT(done - machine.now(), Machine::kIdleQuantum);
    machine.idle();
    EXPECT_EQ(machine.now(), done);
    EXPECT_EQ(peer.bytes, std::vector<uint8_t>{'a'});
    EXPECT_EQ(machine.com1.next_event(), kNever);
}

TEST(MachineIdle, AProgramsDeadlineIsNotPassed) {
    Machine machine;
    Clocks deadline = machine.now() + 10;
    machine.idle_until(deadline);
    EXPECT_EQ(machine.now(), deadline);
}

TEST(MachineIdle, AHandlerMayGoFurtherButNotPastTheNextEvent) {
    Machine machine;
    FarMover mover;
    machine.set_idle_handler(&mover);
    // The timer's next interrupt is the only event ahead.
    Clocks tick = machine.next_event();
    machine.idle();
    EXPECT_EQ(machine.now(), tick);
    EXPECT_TRUE(machine.pic.irr() & 0x01);
    machine.idle_until(machine.now() + 5);
    EXPECT_EQ(machine.now(), tick + 5);
}

}  // namespace
}  // namespace pc
