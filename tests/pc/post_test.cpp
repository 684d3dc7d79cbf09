// What POST leaves behind: the BIOS data area for each machine option, the
// model byte, the interrupt controller and timer, and the vector table.

#include "pc/post.h"

#include <gtest/gtest.h>

#include "pc/bios_equipment.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_serial.h"
#include "pc/bios_time.h"
#include "pc/bios_video.h"
#include "tests/pc/bios_machine.h"

namespace pc {
namespace {

using bios_test::ax_of;
using bios_test::BootedMachine;

// Boots a machine with chosen options and compares what POST left behind with fixed values: the
// BIOS data area, the screen memory, the interrupt controller and the vector table. Where a test
// also calls a BIOS service for the same fact, the two must agree. The equipment test runs once
// for each EquipmentCase, while the other tests choose their own options; the last one boots
// through Machine::run() instead of BootedMachine.
struct EquipmentCase {
    VideoAdapter video;
    int serial_ports;
    uint16_t video_bits;  // equipment word bits 4-5
};

class PostEquipment : public ::testing::TestWithParam<EquipmentCase> {};

TEST_P(PostEquipment, EquipmentWordAndSerialPortTable) {
    const EquipmentCase& c = GetParam();
    BootedMachine pc(MachineOptions{c.video, c.serial_ports});
    uint16_t equipment = pc.data16(bios::kEquipment);
    EXPECT_EQ(equipment & equipment::kVideoMask, c.video_bits);
    EXPECT_EQ((equipment & equipment::kSerialMask) >> equipment::kSerialShift, c.serial_ports);
    EXPECT_EQ(pc.call(kEquipmentInterrupt, 0).ax, equipment) << "INT 11h gives the same word";

    constexpr uint16_t kBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    for (int port = 0; port < bios::kComPortSlots; ++port) {
        // Each table entry is a two-byte port address, hence the step of 2; slots past the last
        // fitted port must hold zero.
        uint16_t listed = pc.data16(static_cast<uint16_t>(bios::kComPorts + 2 * port));
        EXPECT_EQ(listed, port < c.serial_ports ? kBases[port] : 0) << "COM" << port + 1;
    }
}

// The five cases cover the port counts from 0 to 4 and three adapters; EGA and CGA share the video
// bits 0x20.
INSTANTIATE_TEST_SUITE_P(Options, PostEquipment,
                         ::testing::Values(EquipmentCase{VideoAdapter::kEga, 2, 0x20},
                                           EquipmentCase{VideoAdapter::kCga, 0, 0x20},
                                           EquipmentCase{VideoAdapter::kMono, 1, 0x30},
                                           EquipmentCase{VideoAdapter::kEga, 4, 0x20},
                                           EquipmentCase{VideoAdapter::kMono, 3, 0x30}));

TEST(Post, MemoryKeyboardAndClockData) {
    BootedMachine pc;
    EXPECT_EQ(pc.data16(bios::kMemorySize), 640);
    EXPECT_EQ(pc.call(kMemorySizeInterrupt, 0).ax, 640);
    EXPECT_EQ(pc.data16(bios::kKeyboardStart), 0x1E);
    EXPECT_EQ(pc.data16(bios::kKeyboardEnd), 0x3E);
    // Head and tail both at the start mean an empty buffer; 0x1E to 0x3E leaves 32 bytes, or 16
    // key words.
    EXPECT_EQ(pc.data16(bios::kKeyboardHead), 0x1E);
    EXPECT_EQ(pc.data16(bios::kKeyboardTail), 0x1E);
    EXPECT_EQ(pc.data8(bios::kShiftFlags), 0) << "Num Lock off: the keypad is the cursor pad";
    EXPECT_EQ(pc.data8(bios::kHeldFlags), 0);
    EXPECT_EQ(bios::read32(pc.machine.memory, bios::kTickCount), 0u);
    EXPECT_EQ(pc.data8(bios::kMidnight), 0);
}

TEST(Post, ColourVideoData) {
    BootedMachine pc;
    EXPECT_EQ(pc.data8(bios::kVideoMode), 3);
    EXPECT_EQ(pc.data16(bios::kVideoColumns), 80);
    // A page takes 0x1000 = 4096 bytes although its 80 x 25 cells of two bytes fill only 4000.
    EXPECT_EQ(pc.data16(bios::kVideoPageSize), 0x1000);
    EXPECT_EQ(pc.data16(bios::kVideoPageStart), 0);
    EXPECT_EQ(pc.data16(bios::kCursorShape), 0x0607);
    EXPECT_EQ(pc.data8(bios::kActivePage), 0);
    EXPECT_EQ(pc.data16(bios::kCrtcPort), 0x3D4);
    EXPECT_EQ(pc.data8(bios::kModeSelect), 0x29);
    EXPECT_EQ(pc.data8(bios::kPalette), 0x30);
    // The number of the last row counted from 0, so 24 stands for 25 rows.
    EXPECT_EQ(pc.data8(bios::kEgaRows), 24);
    uint32_t screen = linear(kColourVideoSegment, 0);
    // A blank cell: the low byte 0x20 is the space, the high byte 0x07 its attribute.
    EXPECT_EQ(pc.machine.memory.read16(screen), 0x0720);
    // The last cell of page 7: 80 * 25 * 2 - 2 = 3998 within the page.
    EXPECT_EQ(pc.machine.memory.read16(screen + 7 * 0x1000 + 3998), 0x0720)
        << "all eight pages cleared";
}

TEST(Post, MonochromeVideoData) {
    BootedMachine pc(MachineOptions{VideoAdapter::kMono});
    EXPECT_EQ(pc.data8(bios::kVideoMode), 7);
    EXPECT_EQ(pc.data16(bios::kCrtcPort), 0x3B4);
    EXPECT_EQ(pc.data16(bios::kCursorShape), 0x0B0C);
    EXPECT_EQ(pc.machine.memory.read16(linear(kMonoVideoSegment, 3998)), 0x0720);
}

TEST(Post, ModelByteFollowsTheOptions) {
    for (uint8_t model : {model::kAt, model::kPcjr, model::kConvertible}) {
        BootedMachine pc(MachineOptions{VideoAdapter::kEga, 2, model});
        EXPECT_EQ(pc.machine.memory.read8(kModelByte), model);
    }
}

TEST(Post, InterruptControllerAndTimer) {
    BootedMachine pc;
    EXPECT_EQ(pc.machine.pic.vector_base(), 0x08);
    EXPECT_EQ(pc.machine.pic.imr(), 0xFC) << "timer and keyboard unmasked";
    EXPECT_TRUE(pc.machine.cpu.interrupts_enabled());
    // With interrupts on, the tick could be delivered and its request bit cleared before the check
    // sees it.
    pc.machine.cpu.set_interrupt_flag(false);
    // One clock short of the full count, to show that the request does not come early.
    pc.machine.clock.advance(65535);
    EXPECT_FALSE(pc.machine.pic.irr() & 0x01);
    pc.machine.clock.advance(1);
    EXPECT_TRUE(pc.machine.pic.irr() & 0x01) << "channel 0 divides by 65536";
}

TEST(Post, VectorsPointAtTheServicesAndUnusedOnesReturn) {
    BootedMachine pc;
    Cpu& cpu = pc.machine.cpu;
    for (uint8_t number :
         {kTimerInterrupt, kKeyboardInterrupt, kVideoInterrupt, kEquipmentInterrupt,
          kMemorySizeInterrupt, kKeyboardService, kSerialInterrupt, kTimeOfDayInterrupt})
        EXPECT_EQ(cpu.vector(number).segment, kBiosSegment) << std::hex << int{number};
    EXPECT_EQ(cpu.vector(0x50), cpu.vector(0xFF)) << "one routine for every unused vector";
    for (uint8_t number : {0x60, 0x67, 0x6F})
        EXPECT_TRUE(cpu.vector(number).is_null()) << "user vector " << std::hex << int{number};

    // The shared routine must hand the caller's registers back untouched.
    Registers& r = pc.call(0x50, 0x1234, 0x5678);
    EXPECT_EQ(r.ax, 0x1234);
    EXPECT_EQ(r.bx, 0x5678);

    // An IRQ nobody took over still gets its EOI.
    pc.machine.ports.out(kPicData, 0xDC);  // unmask IRQ 5
    pc.machine.pic.pulse(5);
    cpu.poll_interrupts();
    // Nothing in service shows that the EOI was sent, and a clear bit 5 in IRR that the request
    // was really taken.
    EXPECT_EQ(pc.machine.pic.isr(), 0);
    EXPECT_EQ(pc.machine.pic.irr() & 0x20, 0);
}

TEST(Post, MachineRunBootsIntoAWorkingBios) {
    Machine machine;
    KeyWord seen = 0;
    machine.run([&] {
        // Pressed before the read, so that the service has a key to return; the result holds the
        // scan code 0x1C above the character 0x0D.
        machine.keyboard.press(KeyCode{0x1C});  // Enter
        machine.cpu.regs.ax = ax_of(keyboard_service::kRead);
        machine.cpu.interrupt(kKeyboardService);
        seen = machine.cpu.regs.ax;
    });
    EXPECT_EQ(seen, 0x1C0D);
}

}  // namespace
}  // namespace pc
