// The serial link on the PC's UARTs: opening by what the BIOS reports, the
// receive interrupt with its hold flag and ring, and polled sending.

#include "controller/speech/serial_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "pc/pic.h"
#include "tests/controller/speech/speech_test_support.h"

namespace controller {
namespace {

using testing::speech_pc;

struct Port {
    int com;
    uint8_t vector;
    uint8_t mask_bit;
    uint16_t base;
};
constexpr Port kCom1{1, 0x0C, 0x10, 0x3F8};
constexpr Port kCom2{2, 0x0B, 0x08, 0x2F8};

uint8_t uart_register(pc::Machine& machine, const Port& port, uint16_t offset) {
    return machine.ports.in(static_cast<uint16_t>(port.base + offset));
}

TEST(SerialOpen, OpensWhatTheEquipmentWordReports) {
    struct Case {
        int ports;
        int com;
        int result;
    };
    for (Case c : {Case{4, 1, 4}, Case{4, 2, 4}, Case{2, 2, 2}, Case{1, 1, 1}, Case{1, 2, 0}, Case{0, 1, 0},
                   Case{4, 3, 0}, Case{4, 0, 0}, Case{4, -1, 0}}) {
        auto pc = speech_pc(c.ports);
        pc::FarPtr com1_vector = pc->machine.cpu.vector(kCom1.vector);
        pc::FarPtr com2_vector = pc->machine.cpu.vector(kCom2.vector);
        uint8_t mask = pc->machine.pic.imr();

        EXPECT_EQ(serial_open(pc->resident, c.com), c.result) << c.ports << " ports, COM" << c.com;
        EXPECT_EQ(serial_is_open(pc->resident), c.result != 0);
        if (c.result != 0) continue;
        EXPECT_EQ(pc->machine.cpu.vector(kCom1.vector), com1_vector);
        EXPECT_EQ(pc->machine.cpu.vector(kCom2.vector), com2_vector);
        EXPECT_EQ(pc->machine.pic.imr(), mask);
        // Nothing goes out on a port that is not open, and nothing waits.
        serial_send(pc->resident, 'x');
        EXPECT_EQ(pc->machine.com1.bytes_sent() + pc->machine.com2.bytes_sent(), 0u);
        EXPECT_EQ(pc->sent(1) + pc->sent(2), "");
    }
}

TEST(SerialOpen, TakesTheIrqVectorUnmasksItAndEnablesTheUart) {
    for (const Port& port : {kCom1, kCom2}) {
        auto pc = speech_pc();
        pc::FarPtr previous = pc->machine.cpu.vector(port.vector);
        uint8_t mask = pc->machine.pic.imr();
        ASSERT_EQ(mask & port.mask_bit, port.mask_bit);

        ASSERT_NE(serial_open(pc->resident, port.com), 0);
        pc::FarPtr routine = pc->machine.cpu.vector(port.vector);
        EXPECT_NE(routine, previous);
        EXPECT_EQ(routine.segment, testing::kProgramSegment);  // in the program's own code space
        EXPECT_EQ(pc->machine.memory.read8(routine.linear()), pc::kTrapOpcode);
        EXPECT_EQ(pc->machine.memory.read8(routine.linear() + 1), 0xCF);  // a plain IRET routine
        EXPECT_EQ(pc->machine.pic.imr(), mask & ~port.mask_bit);
        EXPECT_EQ(uart_register(pc->machine, port, pc::uart::kInterruptEnable), pc::uart::kIerReceived);
        EXPECT_EQ(uart_register(pc->machine, port, pc::uart::kModemControl), 0x0B);

        serial_close(pc->resident);
        EXPECT_EQ(pc->machine.cpu.vector(port.vector), previous);
        EXPECT_EQ(pc->machine.pic.imr(), mask);
        EXPECT_FALSE(serial_is_open(pc->resident));
    }
}

// One port access: port, value written (-1 for a read), and whether the
// IRQ's vector was already taken at that moment.
using Access = std::tuple<uint16_t, int, bool>;

// Forwards to the device behind the ports and notes every access in a log
// shared with other such spies, so their order shows.
class PortLog : public pc::PortDevice {
public:
    PortLog(pc::PortDevice& device, std::vector<Access>& log, std::function<bool()> vector_taken)
        : device_(device), log_(log), vector_taken_(std::move(vector_taken)) {}
    uint8_t in(uint16_t port) override {
        log_.emplace_back(port, -1, vector_taken_());
        return device_.in(port);
    }
    void out(uint16_t port, uint8_t value) override {
        log_.emplace_back(port, value, vector_taken_());
        device_.out(port, value);
    }

private:
    pc::PortDevice& device_;
    std::vector<Access>& log_;
    std::function<bool()> vector_taken_;
};

TEST(SerialOpen, SetsThePortUpInItsOrder) {
    for (const Port& port : {kCom1, kCom2}) {
        auto pc = speech_pc();
        pc::Machine& machine = pc->machine;
        pc::PortDevice& uart = port.com == 1 ? static_cast<pc::PortDevice&>(machine.com1) : machine.com2;
        pc::FarPtr original = machine.cpu.vector(port.vector);
        auto vector_taken = [&machine, &port, original] { return machine.cpu.vector(port.vector) != original; };
        std::vector<Access> log;
        PortLog uart_log{uart, log, vector_taken};
        PortLog pic_log{machine.pic, log, vector_taken};
        const uint16_t last = static_cast<uint16_t>(port.base + 7);
        machine.ports.map(port.base, last, uart_log);
        machine.ports.map(pc::kPicData, pc::kPicData, pic_log);
        const int mask = machine.pic.imr();

        ASSERT_NE(serial_open(pc->resident, port.com), 0);

        machine.ports.map(port.base, last, uart);
        machine.ports.map(pc::kPicData, pc::kPicData, machine.pic);
        auto at = [&](int offset) { return static_cast<uint16_t>(port.base + offset); };
        // The vector first; then the data register read once, received-data
        // interrupts on, the IRQ unmasked, the six registers read, and DTR,
        // RTS and OUT2 on.
        const std::vector<Access> expected{
            {at(0), -1, true},
            {at(1), 0x01, true},
            {pc::kPicData, -1, true},
            {pc::kPicData, mask & ~port.mask_bit, true},
            {at(0), -1, true},
            {at(1), -1, true},
            {at(2), -1, true},
            {at(3), -1, true},
            {at(4), -1, true},
            {at(5), -1, true},
            {at(4), 0x0B, true},
        };
        EXPECT_EQ(log, expected) << "COM" << port.com;
    }
}

TEST(SerialOpen, OpeningAgainKeepsTheOriginalVector) {
    auto pc = speech_pc();
    pc::FarPtr previous = pc->machine.cpu.vector(kCom1.vector);
    ASSERT_NE(serial_open(pc->resident, 1), 0);
    ASSERT_NE(serial_open(pc->resident, 1), 0);
    serial_close(pc->resident);
    EXPECT_EQ(pc->machine.cpu.vector(kCom1.vector), previous);
}

TEST(ReceiveInterrupt, FlowControlSetsTheHoldFlagAndNeverEntersTheRing) {
    for (const Port& port : {kCom1, kCom2}) {
        auto pc = speech_pc();
        ASSERT_NE(serial_open(pc->resident, port.com), 0);
        const SerialLink& link = pc->resident.serial;

        pc->reply('a', port.com);
        EXPECT_EQ(link.hold_flag, 0);
        pc->reply(0x13, port.com);
        EXPECT_EQ(link.hold_flag, 0xFF);
        pc->reply('b', port.com);
        pc->reply(0x13, port.com);
        EXPECT_EQ(link.hold_flag, 0xFF);
        pc->reply(0x11, port.com);
        EXPECT_EQ(link.hold_flag, 0);
        pc->reply('c', port.com);
        // Every byte was acknowledged at the 8259, or the next would not come.
        EXPECT_EQ(pc->machine.pic.isr(), 0);

        ASSERT_EQ(serial_rx_count(pc->resident), 3);
        std::string ring;
        while (serial_rx_count(pc->resident) > 0) ring.push_back(static_cast<char>(serial_rx_read(pc->resident)));
        EXPECT_EQ(ring, "abc") << "COM" << port.com;
    }
}

TEST(ReceiveInterrupt, OnlyTheOpenPortsIrqReachesIt) {
    auto pc = speech_pc();
    ASSERT_NE(serial_open(pc->resident, 2), 0);
    pc->reply(0x13, 1);  // COM1's IRQ is masked and its UART not enabled
    EXPECT_EQ(pc->resident.serial.hold_flag, 0);
    pc->reply(0x13, 2);
    EXPECT_EQ(pc->resident.serial.hold_flag, 0xFF);
}

TEST(ReceiveRing, OverflowOverwritesTheOldestWhileTheCountGoesOn) {
    auto pc = speech_pc();
    ASSERT_NE(serial_open(pc->resident, 1), 0);
    auto byte_of = [](int i) { return static_cast<uint8_t>('A' + i % 26); };
    for (int i = 0; i < 205; ++i) pc->reply(byte_of(i));
    EXPECT_EQ(serial_rx_count(pc->resident), 205);
    // The first five slots now hold the newest bytes; reading starts there.
    for (int i = 200; i < 205; ++i) EXPECT_EQ(serial_rx_read(pc->resident), byte_of(i));
    for (int i = 5; i < 200; ++i) ASSERT_EQ(serial_rx_read(pc->resident), byte_of(i)) << i;
    EXPECT_EQ(serial_rx_count(pc->resident), 5);
    for (int i = 200; i < 205; ++i) EXPECT_EQ(serial_rx_read(pc->resident), byte_of(i));
    EXPECT_EQ(serial_rx_count(pc->resident), 0);
}

TEST(ReceiveRing, ReadWrapsAndFlushEmpties) {
    auto pc = speech_pc();
    ASSERT_NE(serial_open(pc->resident, 1), 0);
    // Walk the pointers round the ring once and a bit.
    for (int i = 0; i < 250; ++i) {
        pc->reply(static_cast<uint8_t>('a' + i % 7));
        ASSERT_EQ(serial_rx_read(pc->resident), 'a' + i % 7) << i;
    }
    EXPECT_EQ(serial_rx_count(pc->resident), 0);
    pc->reply('x');
    pc->reply('y');
    serial_rx_flush(pc->resident);
    EXPECT_EQ(serial_rx_count(pc->resident), 0);
    pc->reply('z');
    EXPECT_EQ(serial_rx_read(pc->resident), 'z');
    // Nothing pending: nothing is taken.
    EXPECT_EQ(serial_rx_read(pc->resident), 0);
    EXPECT_EQ(serial_rx_count(pc->resident), 0);
}

TEST(SerialSend, WaitsForTheTransmitterAtIdlePoints) {
    for (const Port& port : {kCom1, kCom2}) {
        auto pc = speech_pc();
        ASSERT_NE(serial_open(pc->resident, port.com), 0);
        const std::string text = "hello, world\r";
        for (char c : text) serial_send(pc->resident, static_cast<uint8_t>(c));
        // Without waiting, the UART would have lost all but a few bytes.
        EXPECT_GT(pc->patience.idles, 0);
        EXPECT_EQ(pc->sent(port.com), text);
        EXPECT_EQ(pc->sent(port.com == 1 ? 2 : 1), "");
    }
}

TEST(SerialSend, NothingAfterClose) {
    auto pc = speech_pc();
    ASSERT_NE(serial_open(pc->resident, 1), 0);
    serial_send(pc->resident, 'a');
    serial_close(pc->resident);
    serial_send(pc->resident, 'b');
    EXPECT_EQ(pc->sent(1), "a");
}

}  // namespace
}  // namespace controller
