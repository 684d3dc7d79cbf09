// INT 14h: line setup from the parameter byte, sending and receiving
// through the UART, and ports the data area does not list.

#include "pc/bios_serial.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/pc/bios_machine.h"

namespace pc {
namespace {

using bios_test::ax_of;
using bios_test::BootedMachine;

// Far end of the serial line: it keeps each byte the UART sends out, in order of arrival, so a
// test can compare the whole stream.
class RecordingPeer : public SerialPeer {
  public:
    void receive(uint8_t byte) override { bytes.push_back(byte); }
    std::vector<uint8_t> bytes;
};

struct LineCase {
    uint8_t parameters;
    LineSettings line;
};

class SerialInitialize : public ::testing::TestWithParam<LineCase> {};

// DX = 1 selects COM2, and COM1 is read as well to show that the setup reaches just the port asked
// for.
TEST_P(SerialInitialize, ProgramsDivisorAndLineControl) {
    const LineCase& c = GetParam();
    BootedMachine pc;
    // COM2, to see that the port comes from the data area's table.
    Registers& r =
        pc.call(kSerialInterrupt, ax_of(serial_service::kInitialize, c.parameters), 0, 0, 1);
    EXPECT_EQ(pc.machine.com2.line(), c.line) << to_string(pc.machine.com2.line());
    EXPECT_EQ(pc.machine.com1.line(), (LineSettings{9600, 'N', 8, 1})) << "COM1 untouched";
    EXPECT_EQ(r.ah() & uart::kLsrThrEmpty, uart::kLsrThrEmpty) << "line status in AH";
    EXPECT_EQ(r.al(), 0) << "modem status in AL: nothing on the line";
}

// The parameter byte holds the speed in bits 7-5, parity in 4-3, the second stop bit in 2 and the
// word length in 1-0. 0x1A is 000 11 0 10: 110 baud, even parity, one stop bit, 7 data bits.
INSTANTIATE_TEST_SUITE_P(
    ParameterByte, SerialInitialize,
    ::testing::Values(LineCase{0xE3, {9600, 'N', 8, 1}},   // 111 00 0 11
                      LineCase{0x83, {1200, 'N', 8, 1}},   // 100 00 0 11
                      LineCase{0x1A, {110, 'E', 7, 1}},    // 000 11 0 10
                      LineCase{0x2B, {150, 'O', 8, 1}},    // 001 01 0 11
                      LineCase{0x4F, {300, 'O', 8, 2}},    // 010 01 1 11
                      LineCase{0x77, {600, 'N', 8, 2}},    // 011 10 1 11: 10 is no parity
                      LineCase{0xA6, {2400, 'N', 7, 2}},   // 101 00 1 10
                      LineCase{0xD8, {4800, 'E', 5, 1}}),  // 110 11 0 00
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // Test names may hold just letters, digits and underscores, so the byte is spelled like
        // 0xE3; that takes five bytes with the terminator.
        char name[8];
        std::snprintf(name, sizeof name, "0x%02X", info.param.parameters);
        return std::string(name);
    });

TEST(SerialService, SendsAndReceivesThroughTheUart) {
    BootedMachine pc;
    RecordingPeer peer;
    pc.machine.com1.connect(&peer);
    pc.call(kSerialInterrupt, ax_of(serial_service::kInitialize, 0xE3));

    // The reference is to the CPU's live registers, so each result must be checked before the next
    // call overwrites it.
    Registers& sent = pc.call(kSerialInterrupt, ax_of(serial_service::kSend, 'x'));
    EXPECT_EQ(sent.ah() & serial_service::kTimedOut, 0);
    pc.machine.idle();
    // The byte leaves the UART as virtual time passes. The bound makes a lost byte fail the
    // comparison below instead of looping on.
    for (int i = 0; i < 10 && peer.bytes.empty(); ++i) pc.machine.idle();
    EXPECT_EQ(peer.bytes, std::vector<uint8_t>{'x'});

    pc.machine.com1.deliver('y');
    Registers& received = pc.call(kSerialInterrupt, ax_of(serial_service::kReceive));
    EXPECT_EQ(received.al(), 'y');
    EXPECT_EQ(received.ah(), 0) << "no errors";

    Registers& status = pc.call(kSerialInterrupt, ax_of(serial_service::kStatus));
    EXPECT_EQ(status.al() & 0x30, 0x30) << "DSR and CTS from the device";
    // The receive call above took the 'y' out of the UART, so data ready is clear again.
    EXPECT_EQ(status.ah() & uart::kLsrDataReady, 0);
}

// No peer is connected, so the send has to give up: AH reports the timeout and the byte never
// leaves the UART.
TEST(SerialService, SendTimesOutWithNoDeviceOnTheLine) {
    BootedMachine pc;
    Clocks start = pc.machine.now();
    Registers& r = pc.call(kSerialInterrupt, ax_of(serial_service::kSend, 'x'));
    EXPECT_EQ(r.ah() & serial_service::kTimedOut, serial_service::kTimedOut);
    EXPECT_GE(pc.machine.now() - start, kDefaultSerialTimeout * kSerialTimeoutUnit)
        << "it waited at idle points";
    EXPECT_EQ(pc.machine.com1.bytes_sent(), 0u);
}

// With one serial port in the options, DX = 1 names a port that has no entry. AX comes back as
// passed, and COM2 stays at 9600 although 0x83 asks for 1200.
TEST(SerialService, PortsTheDataAreaDoesNotListAreLeftAlone) {
    BootedMachine pc(MachineOptions{VideoAdapter::kEga, 1});
    Registers& r = pc.call(kSerialInterrupt, ax_of(serial_service::kInitialize, 0x83), 0, 0, 1);
    EXPECT_EQ(r.ax, ax_of(serial_service::kInitialize, 0x83));
    EXPECT_EQ(pc.machine.com2.line(), (LineSettings{9600, 'N', 8, 1}));
}

}  // namespace
}  // namespace pc
