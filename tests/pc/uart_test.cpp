// The serial ports as a driver programs them.

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

// Programs the serial ports register by register and checks the line settings, the time characters
// take and the interrupt causes. Sent bytes go from the data port through the holding and shift
// registers to a RecordingPeer connected to COM1, and arrive only as the machine's clock advances.
// Received bytes come in through deliver() and need no clock. Setting DLAB turns the first two
// registers into the divisor latch, so it has to be cleared again before data can be sent.
class RecordingPeer : public SerialPeer {
public:
    void receive(uint8_t byte) override { bytes.push_back(byte); }
    std::vector<uint8_t> bytes;
};

// DLAB must be set before the divisor bytes are written; otherwise they would go out as data and
// into the interrupt enable register. The last write sets the frame format and, for an lcr without
// bit 7, closes the latch. The divisor is 115200 divided by the baud rate: 12 gives 9600, 96 gives
// 1200.
void program_line(Machine& machine, uint16_t base, uint16_t divisor, uint8_t lcr) {
    machine.ports.out(base + uart::kLineControl, uart::kLcrDlab);
    machine.ports.out(base + uart::kData, static_cast<uint8_t>(divisor));
    machine.ports.out(base + uart::kInterruptEnable, static_cast<uint8_t>(divisor >> 8));
    machine.ports.out(base + uart::kLineControl, lcr);
}

TEST(Uart, LineSettingsFollowDivisorAndLineControl) {
    Machine machine;
    program_line(machine, kCom1Base, 12, 0x03);
    EXPECT_EQ(machine.com1.line(), (LineSettings{9600, 'N', 8, 1}));
    // 0x1A is 00011010 in binary: bits 0 and 1 give 7 data bits, bit 2 clear one stop bit, bits 3
    // and 4 even parity.
    program_line(machine, kCom2Base, 96, 0x1A);  // even parity, 7 bits
    EXPECT_EQ(machine.com2.line(), (LineSettings{1200, 'E', 7, 1}));
    EXPECT_EQ(to_string(machine.com2.line()), "1200 E 7 1");
}

TEST(Uart, BytesTakeTheirTimeOnTheLine) {
    Machine machine;
    RecordingPeer peer;
    machine.com1.connect(&peer);
    program_line(machine, kCom1Base, 12, 0x03);
    auto lsr = [&] { return machine.ports.in(kCom1Base + uart::kLineStatus); };

    machine.ports.out(kCom1Base, 'a');  // straight into the shift register
    EXPECT_TRUE(lsr() & uart::kLsrThrEmpty);
    machine.ports.out(kCom1Base, 'b');  // waits in THR
    EXPECT_FALSE(lsr() & uart::kLsrThrEmpty);
    EXPECT_TRUE(peer.bytes.empty());

    // 10 bits at 9600 baud: 1242.9 PIT clocks a character.
    EXPECT_EQ(machine.com1.next_event(), machine.now() + 1242);
    // Longer than one character but shorter than two, so only 'a' can have arrived.
    machine.clock.advance(1300);
    EXPECT_EQ(peer.bytes, std::vector<uint8_t>{'a'});
    EXPECT_TRUE(lsr() & uart::kLsrThrEmpty);
    // 'b' has moved to the shift register, which leaves THR free while the transmitter is still
    // busy.
    EXPECT_FALSE(lsr() & uart::kLsrTransmitterEmpty);
    machine.clock.advance(1300);
    EXPECT_EQ(peer.bytes, (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_TRUE(lsr() & uart::kLsrTransmitterEmpty);
}

TEST(Uart, AFasterCrystalShortensTheCharacterButTheLineReadsTheSame) {
    Machine machine;
    RecordingPeer peer;
    machine.com1.connect(&peer);
    program_line(machine, kCom1Base, 12, 0x03);
    machine.com1.set_speedup(kFastLineSpeedup);
    EXPECT_EQ(machine.com1.line(), (LineSettings{9600, 'N', 8, 1}));

    // The first byte goes to the shift register and the second waits in THR; at one clock each,
    // two clocks carry both.
    for (uint8_t byte : {'a', 'b'}) machine.ports.out(kCom1Base, byte);
    EXPECT_EQ(machine.com1.next_event(), machine.now() + 1);
    // Both bytes are across long before one would be at 9600 baud.
    machine.clock.advance(2);
    EXPECT_EQ(peer.bytes, (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_TRUE(machine.ports.in(kCom1Base + uart::kLineStatus) & uart::kLsrTransmitterEmpty);
    EXPECT_EQ(machine.com1.next_event(), kNever);
}

TEST(Uart, ReceivedByteRaisesIrqOnlyWithOut2) {
    Machine machine;
    machine.ports.out(kCom1Base + uart::kInterruptEnable, uart::kIerReceived);
    machine.com1.deliver(0x13);
    EXPECT_FALSE(machine.pic.irr() & 0x10) << "OUT2 gates the interrupt";
    // Takes 0x13 out, so that the next byte does not count as an overrun.
    machine.ports.in(kCom1Base);
    // 0x0B sets bits 0, 1 and 3: DTR, RTS and OUT2.
    machine.ports.out(kCom1Base + uart::kModemControl, 0x0B);
    machine.com1.deliver(0x11);
    EXPECT_TRUE(machine.pic.irr() & 0x10);
    EXPECT_EQ(machine.ports.in(kCom1Base + uart::kInterruptId), 0x04);
    EXPECT_EQ(machine.ports.in(kCom1Base), 0x11);
    EXPECT_FALSE(machine.ports.in(kCom1Base + uart::kLineStatus) & uart::kLsrDataReady);
    // Reading the data cleared the cause; 0x01 means that nothing is pending.
    EXPECT_EQ(machine.ports.in(kCom1Base + uart::kInterruptId), 0x01);
}

// What an interrupt-driven serial driver relies on: IIR names the most
// urgent cause (line status, then received data, then THR empty), each cause
// clears the way the chip clears it, and OUT2 gates the line to the 8259.
TEST(Uart, InterruptIdentificationFollowsPriorityAndEachCauseClears) {
    Machine machine;
    RecordingPeer peer;
    machine.com1.connect(&peer);
    auto in = [&](uint16_t reg) { return machine.ports.in(kCom1Base + reg); };
    // A request is taken into service and ended, so the next look sees only
    // a new one.
    machine.ports.out(kPicData, 0x00);
    auto irq4_requested = [&] {
        if (!(machine.pic.irr() & 0x10)) return false;
        machine.pic.acknowledge();
        machine.ports.out(kPicCommand, kEndOfInterrupt);
        return true;
    };

    machine.ports.out(kCom1Base + uart::kInterruptEnable,
                      uart::kIerReceived | uart::kIerThrEmpty | uart::kIerLineStatus);
    EXPECT_EQ(in(uart::kInterruptId), 0x02) << "enabling THRE with THR empty raises it";
    EXPECT_EQ(in(uart::kInterruptId), 0x01) << "reading IIR that named THRE clears it";
    EXPECT_FALSE(irq4_requested()) << "no OUT2, no IRQ";

    machine.com1.deliver('a');
    EXPECT_EQ(in(uart::kInterruptId), 0x04);
    EXPECT_FALSE(irq4_requested());
    // 'a' is still unread, so its cause is active when the gate opens.
    machine.ports.out(kCom1Base + uart::kModemControl, uart::kMcrDtr | uart::kMcrRts | uart::kMcrOut2);
    EXPECT_TRUE(irq4_requested()) << "OUT2 lets the pending interrupt through";

    machine.ports.out(kCom1Base, 'x');  // straight to the shift register: THR empty again
    machine.com1.deliver('b');          // 'a' unread: overrun
    EXPECT_EQ(in(uart::kInterruptId), 0x06) << "line status comes first";
    // One read returns both bits and clears only the overrun; data ready lasts until the data is
    // read.
    EXPECT_EQ(in(uart::kLineStatus) & (uart::kLsrOverrun | uart::kLsrDataReady),
              uart::kLsrOverrun | uart::kLsrDataReady);
    EXPECT_EQ(in(uart::kLineStatus) & uart::kLsrOverrun, 0) << "reading LSR clears the overrun";
    EXPECT_EQ(in(uart::kInterruptId), 0x04) << "then received data";
    EXPECT_EQ(in(uart::kData), 'b') << "the later byte overwrote the unread one";
    // THR empty has been pending since 'x' was written. The IIR reads that named other causes did
    // not clear it, while this one does.
    EXPECT_EQ(in(uart::kInterruptId), 0x02) << "then THR empty";
    EXPECT_EQ(in(uart::kInterruptId), 0x01);

    machine.ports.out(kCom1Base + uart::kModemControl, uart::kMcrDtr | uart::kMcrRts);
    machine.com1.deliver('c');
    EXPECT_FALSE(irq4_requested()) << "OUT2 off again gates it";
    EXPECT_EQ(in(uart::kInterruptId), 0x04) << "the cause is still there to read";
}

TEST(Uart, DlabTurnsDataAndIerIntoTheDivisorLatchAndScratchKeepsItsByte) {
    Machine machine;
    RecordingPeer peer;
    machine.com1.connect(&peer);
    auto in = [&](uint16_t reg) { return machine.ports.in(kCom1Base + reg); };
    auto out = [&](uint16_t reg, uint8_t value) { machine.ports.out(kCom1Base + reg, value); };

    out(uart::kInterruptEnable, uart::kIerReceived | uart::kIerLineStatus);
    out(uart::kLineControl, uart::kLcrDlab | 0x03);
    out(uart::kData, 0x80);  // divisor 0x0180: 300 baud
    out(uart::kInterruptEnable, 0x01);
    EXPECT_EQ(in(uart::kData), 0x80);
    EXPECT_EQ(in(uart::kInterruptEnable), 0x01);
    EXPECT_EQ(in(uart::kLineControl), uart::kLcrDlab | 0x03);
    out(uart::kLineControl, 0x03);
    EXPECT_EQ(in(uart::kInterruptEnable), uart::kIerReceived | uart::kIerLineStatus)
        << "IER kept its value under the latch";
    // 0x0180 is 384, and 115200 / 384 = 300.
    EXPECT_EQ(machine.com1.line(), (LineSettings{300, 'N', 8, 1}));
    // Ten bits at 300 baud take a thirtieth of a second, less than a timer tick, so a byte sent by
    // mistake would have arrived.
    machine.clock.advance(kClocksPerTick);
    EXPECT_TRUE(peer.bytes.empty()) << "a divisor byte is not sent";

    out(uart::kScratch, 0x5A);
    EXPECT_EQ(in(uart::kScratch), 0x5A);
    EXPECT_EQ(machine.ports.in(kCom2Base + uart::kScratch), 0x00) << "each port has its own";
}

}  // namespace
}  // namespace pc
