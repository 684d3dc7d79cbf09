// Hook blocks, the two dispatchers, nesting levels and chaining.

#include "controller/machine/hook_layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/hook_block.h"

namespace controller {
namespace {

constexpr uint16_t kProgramSegment = 0x5000;  // data segment of the "program"
constexpr uint16_t kPsp = 0x4FF0;
constexpr pc::FarPtr kBlock{kProgramSegment, 0x0100};
constexpr pc::FarPtr kStacks{kProgramSegment, 0x1000};

class HookLayerTest : public ::testing::Test {
protected:
    HookLayerTest() {
        machine.cpu.regs.ss = 0x3000;
        machine.cpu.regs.sp = 0x2000;
        machine.cpu.regs.flags = pc::flag::kAlwaysOne;
        // A stand-in BIOS routine on the vector before the hook.
        bios = bios_code.add("bios", [this] {
            ++bios_calls;
            machine.cpu.regs.ax = static_cast<uint16_t>(machine.cpu.regs.ax + 1);
        }, pc::NativeExit::kIret);
        machine.cpu.set_vector(0x10, bios);
    }

    pc::Machine machine;
    pc::CodeArea program_code{machine.natives, pc::FarPtr{kProgramSegment, 0x8000}, 0x1000};
    pc::CodeArea bios_code{machine.natives, pc::FarPtr{0x6000, 0}, 0x100};
    HookLayer hooks{machine, program_code, kProgramSegment, kPsp};
    pc::FarPtr bios;
    int bios_calls = 0;
};

TEST_F(HookLayerTest, InstallBuildsTheBlockAndTakesTheVector) {
    pc::FarPtr handler =
        hooks.place_handler("h", [](InterruptRegisters&, pc::FarPtr, uint16_t&) {});
    ASSERT_EQ(
        hooks.hook_install_service(0x10, handler, shared::kIdentVideo, kBlock, kStacks, 250, 2), 0);

    EXPECT_EQ(machine.cpu.vector(0x10), kBlock);
    HookBlock block = shared::read_hook_block(machine.memory, kBlock);
    EXPECT_EQ(block.nop, 0x90);
    EXPECT_EQ(block.call_far, 0x9A);
    EXPECT_EQ(block.iret, 0xCF);
    EXPECT_EQ(block.retf, 0xCB);
    EXPECT_EQ(block.previous(), bios);
    EXPECT_EQ(block.handler(), handler);
    EXPECT_EQ(block.stack_area(), kStacks);
    EXPECT_EQ(block.stack_top, kStacks.offset);
    EXPECT_EQ(block.slice_size, 250);
    EXPECT_EQ(block.max_level, 2);
    EXPECT_EQ(block.level, 0);
    EXPECT_EQ(block.psp, kPsp);
    EXPECT_EQ(block.data_segment, kProgramSegment);
    EXPECT_EQ(shared::hook_find(machine.memory, machine.cpu.vector(0x10), shared::kIdentVideo),
              kBlock);
    EXPECT_TRUE(shared::hook_find(machine.memory, kBlock, shared::kIdentIdle).is_null());
}

TEST_F(HookLayerTest, VectorOutsideTheTableIsRefused) {
    pc::FarPtr handler =
        hooks.place_handler("h", [](InterruptRegisters&, pc::FarPtr, uint16_t&) {});
    EXPECT_EQ(
        hooks.hook_install_service(256, handler, shared::kIdentVideo, kBlock, kStacks, 250, 2), 1);
    EXPECT_EQ(
        hooks.hook_install_hardware(-1, handler, shared::kIdentVideo, kBlock, kStacks, 250, 2), 1);
    EXPECT_EQ(machine.cpu.vector(0x10), bios);
}

TEST_F(HookLayerTest, BlockNearTheEndOfItsSegmentIsNeverFound) {
    pc::FarPtr handler =
        hooks.place_handler("h", [](InterruptRegisters&, pc::FarPtr, uint16_t&) {});
    for (uint16_t offset : {uint16_t{0xFFBD}, uint16_t{0xFFC0}}) {
        pc::FarPtr at{0x4000, offset};
        hooks.hook_install_service(0x60, handler, shared::kIdentService, at, kStacks, 100, 1);
        EXPECT_TRUE(shared::hook_find(machine.memory, at, shared::kIdentService).is_null())
            << offset;
    }
    pc::FarPtr below{0x4000, 0xFFBC};
    hooks.hook_install_service(0x60, handler, shared::kIdentService, below, kStacks, 100, 1);
    EXPECT_EQ(shared::hook_find(machine.memory, below, shared::kIdentService), below);
}

TEST_F(HookLayerTest, HandlerRunsOnItsSliceWithTheInterruptedRegisters) {
    InterruptRegisters seen{};
    uint16_t seen_ss = 0, seen_sp = 0, seen_ds = 0;
    pc::FarPtr handler =
        hooks.place_handler("h", [&](InterruptRegisters& regs, pc::FarPtr block, uint16_t&) {
            seen = regs;
            seen_ss = machine.cpu.regs.ss;
            seen_sp = machine.cpu.regs.sp;
            seen_ds = machine.cpu.regs.ds;
            EXPECT_EQ(block, kBlock);
        });
    hooks.hook_install_service(0x10, handler, shared::kIdentVideo, kBlock, kStacks, 250, 2);
    machine.cpu.regs.ax = 0x0E41;
    machine.cpu.regs.bx = 0x0007;
    machine.cpu.regs.si = 0x1234;
    machine.cpu.regs.ds = 0x7777;

    machine.cpu.interrupt(0x10);

    EXPECT_EQ(seen.ax, 0x0E41);
    EXPECT_EQ(seen.bx, 0x0007);
    EXPECT_EQ(seen.si, 0x1234);
    EXPECT_EQ(seen.ds, 0x7777);
    EXPECT_EQ(seen.ss, 0x3000);
    EXPECT_EQ(seen.sp, 0x2000 - 6) << "SP addresses the interrupt frame";
    EXPECT_EQ(seen_ss, kProgramSegment);
    EXPECT_EQ(seen_sp, kStacks.offset + 250 - sizeof(InterruptRegisters));
    EXPECT_EQ(seen_ds, kProgramSegment);
    EXPECT_EQ(machine.cpu.regs.sp, 0x2000);
    EXPECT_EQ(machine.cpu.regs.ds, 0x7777);
    EXPECT_EQ(shared::read_hook_block(machine.memory, kBlock).level, 0);
    EXPECT_EQ(shared::read_hook_block(machine.memory, kBlock).stack_top, kStacks.offset);
}

TEST_F(HookLayerTest, HandlerGetsTheProgramsSegmentsAndEveryRegisterButSsGoesBack) {
    bool direction_in_handler = true;
    uint16_t es_in_handler = 0;
    pc::FarPtr handler = hooks.place_handler("h", [&](InterruptRegisters& regs, pc::FarPtr,
                                                      uint16_t&) {
        direction_in_handler = machine.cpu.regs.test(pc::flag::kDirection);
        es_in_handler = machine.cpu.regs.es;
        regs = {0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0xA006, 0xA007, 0xA008,
                /*ss*/ 0x1234, regs.cs, static_cast<uint16_t>(regs.flags | pc::flag::kCarry),
                0xA00B, regs.sp, regs.ip};
    });
    hooks.hook_install_service(0x10, handler, shared::kIdentVideo, kBlock, kStacks, 250, 2);
    pc::Registers& r = machine.cpu.regs;
    r.ax = 0x1111, r.bx = 0x2222, r.cx = 0x3333, r.dx = 0x4444, r.si = 0x5555, r.di = 0x6666;
    r.ds = 0x7777, r.es = 0x8888, r.bp = 0x9999;
    r.flags = pc::flag::kAlwaysOne | pc::flag::kDirection | pc::flag::kZero;

    machine.cpu.interrupt(0x10);

    EXPECT_FALSE(direction_in_handler);
    EXPECT_EQ(es_in_handler, kProgramSegment);
    EXPECT_EQ((std::vector<uint16_t>{r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.ds, r.es, r.bp}),
              (std::vector<uint16_t>{0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0xA006, 0xA007, 0xA008,
                                     0xA00B}));
    EXPECT_EQ(r.ss, 0x3000) << "SS is never written back";
    EXPECT_EQ(r.sp, 0x2000);
    EXPECT_TRUE(r.test(pc::flag::kCarry));
    EXPECT_TRUE(r.test(pc::flag::kDirection)) << "the caller's flags come back from its frame";

    // Under the interrupt frame, on the interrupted stack: AX, BX, CX, DX,
    // DS, the flags, ES, SI and BP as they were at entry.
    std::vector<uint16_t> saved;
    for (uint16_t at = 0x2000 - 6 - 2; saved.size() < 9; at = static_cast<uint16_t>(at - 2))
        saved.push_back(machine.memory.read16(pc::linear(0x3000, at)));
    EXPECT_EQ(saved,
              (std::vector<uint16_t>{0x1111, 0x2222, 0x3333, 0x4444, 0x7777,
                                     pc::flag::kAlwaysOne | pc::flag::kDirection | pc::flag::kZero,
                                     0x8888, 0x5555, 0x9999}));
}

TEST_F(HookLayerTest, EachNestingLevelRunsOnItsOwnSlice) {
    struct Seen {
        uint16_t level, sp, top;
        uint16_t record_ax;  // the record on the slice, read from memory
    };
    std::vector<Seen> seen;
    pc::FarPtr handler =
        hooks.place_handler("h", [&](InterruptRegisters& regs, pc::FarPtr block, uint16_t&) {
            HookBlock b = shared::read_hook_block(machine.memory, block);
            uint16_t sp = machine.cpu.regs.sp;
            seen.push_back({b.level, sp, b.stack_top,
                            machine.memory.read16(pc::linear(machine.cpu.regs.ss, sp))});
            if (b.level == 1) {
                machine.cpu.regs.ax = 0x0202;
                machine.cpu.interrupt(0x10);
            }
            regs.ax = static_cast<uint16_t>(regs.ax + 1);
        });
    hooks.hook_install_service(0x10, handler, shared::kIdentVideo, kBlock, kStacks, 250, 2);
    machine.cpu.regs.ax = 0x0101;

    machine.cpu.interrupt(0x10);

    constexpr uint16_t kRecord = sizeof(InterruptRegisters);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].level, 1);
    EXPECT_EQ(seen[0].top, kStacks.offset + 250);
    EXPECT_EQ(seen[0].sp, kStacks.offset + 250 - kRecord);
    EXPECT_EQ(seen[0].record_ax, 0x0101);
    EXPECT_EQ(seen[1].level, 2);
    EXPECT_EQ(seen[1].top, kStacks.offset + 500);
    EXPECT_EQ(seen[1].sp, kStacks.offset + 500 - kRecord);
    EXPECT_EQ(seen[1].record_ax, 0x0202);
    EXPECT_EQ(machine.cpu.regs.ax, 0x0102);
}

TEST_F(HookLayerTest, ChainEntersWithIfAndTfClearedAndTheRecordsFlagsInItsFrame) {
    bool interrupts_in_previous = true, trace_in_previous = true;
    uint16_t frame_flags = 0;
    pc::FarPtr previous = bios_code.add("previous", [&] {
        pc::Registers& r = machine.cpu.regs;
        interrupts_in_previous = r.test(pc::flag::kInterrupt);
        trace_in_previous = r.test(pc::flag::kTrap);
        frame_flags = machine.memory.read16(pc::linear(r.ss, static_cast<uint16_t>(r.sp + 4)));
        r.di = static_cast<uint16_t>(r.di + 1);
        r.bp = static_cast<uint16_t>(r.bp + 1);
        r.es = static_cast<uint16_t>(r.es + 1);
        r.ds = static_cast<uint16_t>(r.ds + 1);
    }, pc::NativeExit::kIret);
    constexpr uint16_t kRecordFlags =
        pc::flag::kAlwaysOne | pc::flag::kInterrupt | pc::flag::kTrap | pc::flag::kCarry;
    InterruptRegisters regs{};
    regs.di = 0x10, regs.bp = 0x20, regs.es = 0x30, regs.ds = 0x40;
    regs.flags = kRecordFlags;
    machine.cpu.regs.flags = pc::flag::kAlwaysOne;

    EXPECT_EQ(hooks.hook_chain(previous, regs), 0);

    EXPECT_FALSE(interrupts_in_previous);
    EXPECT_FALSE(trace_in_previous);
    EXPECT_EQ(frame_flags, kRecordFlags);
    EXPECT_EQ(regs.flags, kRecordFlags) << "an IRET gives back the frame's flags";
    EXPECT_EQ((std::vector<uint16_t>{regs.di, regs.bp, regs.es, regs.ds}),
              (std::vector<uint16_t>{0x11, 0x21, 0x31, 0x41}));
    EXPECT_FALSE(machine.cpu.interrupts_enabled()) << "the caller's own flags are left alone";
}

TEST_F(HookLayerTest, ChangedAhAndZeroFlagReachTheCaller) {
    pc::FarPtr handler =
        hooks.place_handler("h", [](InterruptRegisters& regs, pc::FarPtr, uint16_t&) {
            regs.set_ah(0x55);
            regs.flags |= pc::flag::kZero;
        });
    hooks.hook_install_service(0x16, handler, shared::kIdentKeyboardService, kBlock, kStacks, 650,
                               5);
    machine.cpu.regs.ax = 0x0100;

    machine.cpu.interrupt(0x16);

    EXPECT_EQ(machine.cpu.regs.ah(), 0x55);
    EXPECT_TRUE(machine.cpu.regs.test(pc::flag::kZero));
}

TEST_F(HookLayerTest, ChainSeesThePreviousHandlersResultsAndFlags) {
    // A previous handler that returns by RETF 2 with ZF cleared, as the
    // BIOS key-status call does.
    pc::FarPtr status = bios_code.add("status", [this] {
        machine.cpu.regs.set(pc::flag::kZero, false);
        machine.cpu.regs.ax = 0x1E61;
    }, pc::NativeExit::kRetf2);
    machine.cpu.set_vector(0x16, status);
    pc::FarPtr handler = hooks.place_handler("h", [&](InterruptRegisters& regs, pc::FarPtr block,
                                                      uint16_t&) {
        regs.flags |= pc::flag::kZero;
        EXPECT_EQ(hooks.hook_chain(shared::read_hook_block(machine.memory, block).previous(), regs),
                  0);
    });
    hooks.hook_install_service(0x16, handler, shared::kIdentKeyboardService, kBlock, kStacks, 650,
                               5);

    machine.cpu.interrupt(0x16);

    EXPECT_EQ(machine.cpu.regs.ax, 0x1E61);
    EXPECT_FALSE(machine.cpu.regs.test(pc::flag::kZero));
    InterruptRegisters untouched{};
    untouched.ax = 7;
    EXPECT_EQ(hooks.hook_chain(pc::FarPtr{}, untouched), 1);
    EXPECT_EQ(untouched.ax, 7);
}

TEST_F(HookLayerTest, ThirdNestedCallReturnsWithRegistersUnchanged) {
    std::vector<uint16_t> levels;
    pc::FarPtr handler =
        hooks.place_handler("h", [&](InterruptRegisters& regs, pc::FarPtr block, uint16_t&) {
            uint16_t level = shared::read_hook_block(machine.memory, block).level;
            levels.push_back(level);
            regs.ax = static_cast<uint16_t>(regs.ax + 0x100);
            machine.cpu.regs.ax = 0x0042;
            machine.cpu.interrupt(0x10);
            if (level == 2) {
                EXPECT_EQ(machine.cpu.regs.ax, 0x0042) << "refused call";
            }
        });
    hooks.hook_install_service(0x10, handler, shared::kIdentVideo, kBlock, kStacks, 250, 2);
    machine.cpu.regs.ax = 0x0001;

    machine.cpu.interrupt(0x10);

    EXPECT_EQ(levels, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(machine.cpu.regs.ax, 0x0101);
    EXPECT_EQ(bios_calls, 0);
    EXPECT_EQ(shared::read_hook_block(machine.memory, kBlock).level, 0);
}

class HardwareHookTest : public HookLayerTest {
protected:
    HardwareHookTest() {
        machine.ports.out(pc::kPicCommand, 0x13);
        machine.ports.out(pc::kPicData, 0x08);
        machine.ports.out(pc::kPicData, 0x09);
        machine.ports.out(pc::kPicData, 0xFC);
        keyboard_bios = bios_code.add("int 09", [this] {
            ++bios_calls;
            machine.ports.in(pc::kKeyboardData);
            uint8_t value = machine.ports.in(pc::kSystemControl);
            machine.ports.out(pc::kSystemControl, value | pc::kKeyboardAcknowledge);
            machine.ports.out(pc::kSystemControl, value);
            machine.ports.out(pc::kPicCommand, pc::kEndOfInterrupt);
        }, pc::NativeExit::kIret);
        machine.cpu.set_vector(0x09, keyboard_bios);
    }
    pc::FarPtr keyboard_bios;
};

TEST_F(HardwareHookTest, SwallowedKeyIsAcknowledgedWithoutTheBios) {
    pc::FarPtr handler =
        hooks.place_handler("h", [&](InterruptRegisters& regs, pc::FarPtr block, uint16_t& action) {
            if (machine.ports.in(pc::kKeyboardData) == 0x48) {
                action = kActionSwallow;
                return;
            }
            hooks.hook_chain(shared::read_hook_block(machine.memory, block).previous(), regs);
        });
    hooks.hook_install_hardware(0x09, handler, shared::kIdentKeyboardHardware, kBlock, kStacks, 350,
                                4);
    machine.cpu.regs.set(pc::flag::kInterrupt, true);

    machine.keyboard.press(pc::KeyCode{0x48});
    machine.cpu.poll_interrupts();
    EXPECT_EQ(bios_calls, 0);
    EXPECT_TRUE(machine.keyboard.idle()) << "the keystroke was acknowledged";
    EXPECT_EQ(machine.pic.isr(), 0) << "and the 8259 got its EOI";

    machine.keyboard.press(pc::KeyCode{0x1E});
    machine.cpu.poll_interrupts();
    EXPECT_EQ(bios_calls, 1);
    EXPECT_TRUE(machine.keyboard.idle());
}

// Forwards to the device that owns the port and notes every access.
class PortLog : public pc::PortDevice {
public:
    explicit PortLog(pc::PortDevice& device) : device_(device) {}
    uint8_t in(uint16_t port) override {
        uint8_t value = device_.in(port);
        log.push_back({port, value, false});
        return value;
    }
    void out(uint16_t port, uint8_t value) override {
        log.push_back({port, value, true});
        device_.out(port, value);
    }
    struct Access {
        uint16_t port;
        uint8_t value;
        bool write;
        friend bool operator==(const Access&, const Access&) = default;
    };
    std::vector<Access> log;

private:
    pc::PortDevice& device_;
};

TEST_F(HardwareHookTest, InterruptsEnableReturnsThePreviousStateAndLetsAPendingKeyIn) {
    for (bool before : {false, true}) {
        for (bool on : {false, true}) {
            machine.cpu.regs.set(pc::flag::kInterrupt, before);
            EXPECT_EQ(hooks.interrupts_enable(on), before) << before << " " << on;
            EXPECT_EQ(machine.cpu.interrupts_enabled(), on) << before << " " << on;
        }
    }
    // A key that came while a critical section had interrupts off is taken
    // as soon as they are turned back on.
    hooks.interrupts_enable(false);
    machine.keyboard.press(pc::KeyCode{0x1E});
    EXPECT_EQ(bios_calls, 0);
    hooks.interrupts_enable(true);
    EXPECT_EQ(bios_calls, 1);
}

TEST_F(HardwareHookTest, SwallowPulsesBit7OfPort61AndEndsTheInterrupt) {
    pc::FarPtr handler =
        hooks.place_handler("h", [&](InterruptRegisters&, pc::FarPtr, uint16_t& action) {
            machine.ports.in(pc::kKeyboardData);
            action = kActionSwallow;
        });
    hooks.hook_install_hardware(0x09, handler, shared::kIdentKeyboardHardware, kBlock, kStacks, 350,
                                4);
    constexpr uint8_t kOtherBits = 0x0C;  // bits of port 61h the pulse must keep
    machine.ports.out(pc::kSystemControl, kOtherBits);
    PortLog system_control{machine.speaker};
    PortLog pic{machine.pic};
    machine.ports.map(pc::kSystemControl, pc::kSystemControl, system_control);
    machine.ports.map(pc::kPicCommand, pc::kPicCommand, pic);
    machine.cpu.regs.set(pc::flag::kInterrupt, true);

    machine.keyboard.press(pc::KeyCode{0x48});
    machine.cpu.poll_interrupts();

    using Access = PortLog::Access;
    EXPECT_EQ(system_control.log,
              (std::vector<Access>{{pc::kSystemControl, kOtherBits, false},
                                   {pc::kSystemControl, kOtherBits | 0x80, true},
                                   {pc::kSystemControl, kOtherBits, true}}));
    EXPECT_EQ(pic.log, (std::vector<Access>{{pc::kPicCommand, pc::kEndOfInterrupt, true}}));
    EXPECT_EQ(bios_calls, 0);
}

TEST_F(HardwareHookTest, EntryBeyondTheLevelLimitDropsTheKeystroke) {
    pc::FarPtr handler = hooks.place_handler("h", [&](InterruptRegisters&, pc::FarPtr, uint16_t&) {
        ADD_FAILURE() << "handler entered with every level in use";
    });
    hooks.hook_install_hardware(0x09, handler, shared::kIdentKeyboardHardware, kBlock, kStacks, 350,
                                1);
    HookBlock block = shared::read_hook_block(machine.memory, kBlock);
    block.level = 1;
    shared::write_hook_block(machine.memory, kBlock, block);
    machine.cpu.regs.set(pc::flag::kInterrupt, true);

    machine.keyboard.press(pc::KeyCode{0x1E});
    machine.cpu.poll_interrupts();

    EXPECT_EQ(bios_calls, 0);
    EXPECT_TRUE(machine.keyboard.idle());
    EXPECT_EQ(machine.pic.isr(), 0);
}

}  // namespace
}  // namespace controller
