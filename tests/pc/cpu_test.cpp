// Interrupt frames, the micro-interpreter and hardware interrupt delivery.

#include "pc/cpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/fault.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint16_t kCodeSegment = 0x2000;
constexpr uint16_t kStackSegment = 0x3000;
constexpr uint16_t kStackTop = 0x1000;

class CpuTest : public ::testing::Test {
protected:
    CpuTest() {
        cpu().regs.ss = kStackSegment;
        cpu().regs.sp = kStackTop;
        // Arbitrary values that stand for the native caller's position; an interrupt has to bring
        // them back unchanged.
        cpu().regs.cs = 0x1234;
        cpu().regs.ip = 0x5678;
    }
    Cpu& cpu() { return machine.cpu; }
    // Places a native routine in the test's code segment.
    FarPtr routine(std::string name, NativeRoutine body, NativeExit exit) {
        return code.add(std::move(name), std::move(body), exit);
    }

    // Must stay before code, which is built from machine.natives: members are initialised in the
    // order of their declaration.
    Machine machine;
    CodeArea code{machine.natives, FarPtr{kCodeSegment, 0x0100}, 0x0F00};
};

TEST_F(CpuTest, InterruptPushesFrameAndIretRestoresIt) {
    Registers seen;
    uint16_t frame_cs = 0, frame_flags = 0;
    cpu().regs.flags = flag::kAlwaysOne | flag::kInterrupt | flag::kTrap | flag::kCarry;
    cpu().set_vector(0x60, routine("probe", [&] {
        seen = cpu().regs;
        // SP points at the frame's IP, with CS two bytes above it and the flags four.
        uint32_t frame = linear(cpu().regs.ss, cpu().regs.sp);
        frame_cs = machine.memory.read16(frame + 2);
        frame_flags = machine.memory.read16(frame + 4);
        // AX is not part of the frame, so the handler's value survives the IRET and reaches the
        // caller.
        cpu().regs.ax = 0xBEEF;
    }, NativeExit::kIret));

    cpu().interrupt(0x60);

    // Flags, CS and IP are three words, so SP goes from 1000h to 0FFAh.
    EXPECT_EQ(seen.sp, kStackTop - 6);
    // Entry clears IF and TF in the live flags only; the copy in the frame, checked below, still
    // has both.
    EXPECT_FALSE(seen.test(flag::kInterrupt));
    EXPECT_FALSE(seen.test(flag::kTrap));
    EXPECT_EQ(frame_flags & flag::kDefined, flag::kInterrupt | flag::kTrap | flag::kCarry);
    EXPECT_NE(frame_cs, 0x1234) << "the frame returns to the native caller, not to its CS:IP";
    EXPECT_EQ(cpu().regs.sp, kStackTop);
    EXPECT_EQ(cpu().regs.cs, 0x1234);
    EXPECT_EQ(cpu().regs.ip, 0x5678);
    EXPECT_TRUE(cpu().regs.test(flag::kInterrupt)) << "IRET restores IF from the frame";
    EXPECT_TRUE(cpu().regs.test(flag::kCarry));
    EXPECT_EQ(cpu().regs.ax, 0xBEEF);
}

TEST_F(CpuTest, HandlerChangingTheFrameFlagsReturnsThem) {
    cpu().regs.flags = flag::kAlwaysOne;
    cpu().set_vector(0x61, routine("set zero in frame", [&] {
        // The flags word lies above IP and CS. Changing it there is how a handler that ends in
        // IRET returns a flag.
        uint32_t flags_at = linear(cpu().regs.ss, cpu().regs.sp) + 4;
        machine.memory.write16(flags_at, machine.memory.read16(flags_at) | flag::kZero);
        cpu().regs.set(flag::kCarry, true);  // lost: IRET takes the frame's flags
    }, NativeExit::kIret));

    cpu().interrupt(0x61);

    EXPECT_TRUE(cpu().regs.test(flag::kZero));
    EXPECT_FALSE(cpu().regs.test(flag::kCarry));
}

TEST_F(CpuTest, FarReturnTwoKeepsTheFlagsTheHandlerSet) {
    cpu().regs.flags = flag::kAlwaysOne | flag::kZero;
    // The handler clears ZF in the live register. RETF 2 does not load the flags word from the
    // frame, so the change reaches the caller, where an IRET would bring the old ZF back.
    cpu().set_vector(0x16, routine("status", [&] { cpu().regs.set(flag::kZero, false); },
                                   NativeExit::kRetf2));

    cpu().interrupt(0x16);

    EXPECT_FALSE(cpu().regs.test(flag::kZero));
    EXPECT_EQ(cpu().regs.sp, kStackTop) << "RETF 2 drops the flags word";
}

// A hook block's first bytes: NOP, CALL FAR dispatcher, IRET, RETF.
void write_hook_code(Memory& memory, FarPtr block, FarPtr dispatcher) {
    // The far call takes five bytes, from offset 1 to 5, which puts the IRET at 6 and the RETF at
    // 7.
    uint32_t at = block.linear();
    memory.write8(at, 0x90);
    memory.write8(at + 1, 0x9A);
    memory.write_far(at + 2, dispatcher);
    memory.write8(at + 6, 0xCF);
    memory.write8(at + 7, 0xCB);
}

TEST_F(CpuTest, VectorIntoRealCodeBytesFarCallsTheDispatcher) {
    const FarPtr block{0x4000, 0x0010};
    FarPtr return_address;
    // A far call pushes no flags: the return IP is at SP and the CS two bytes above. The routine
    // must therefore end in RETF, not IRET.
    FarPtr dispatcher = routine("dispatcher", [&] {
        return_address = {machine.memory.read16(linear(cpu().regs.ss, cpu().regs.sp + 2)),
                          machine.memory.read16(linear(cpu().regs.ss, cpu().regs.sp))};
        cpu().regs.bx = 0x1111;
    }, NativeExit::kRetf);
    write_hook_code(machine.memory, block, dispatcher);
    cpu().set_vector(0x62, block);

    cpu().interrupt(0x62);

    // The block starts at 4000:0010, so the return address is 4000:0016.
    EXPECT_EQ(return_address, block.plus(6)) << "the far call returns to the block's IRET";
    EXPECT_EQ(cpu().regs.bx, 0x1111);
    EXPECT_EQ(cpu().regs.sp, kStackTop);
}

TEST_F(CpuTest, ChainingThroughTheVectorTable) {
    std::vector<std::string> calls;
    FarPtr bios = routine("bios", [&] { calls.push_back("bios"); cpu().regs.ax = 42; },
                          NativeExit::kIret);
    cpu().set_vector(0x10, bios);
    // The old vector is read before the hook replaces it; afterwards the table would lead the hook
    // back to itself.
    FarPtr previous = cpu().vector(0x10);
    cpu().set_vector(0x10, routine("hook", [&] {
        calls.push_back("hook");
        // The BIOS routine ends in IRET, so it needs an interrupt frame of its own to come back
        // here.
        cpu().interrupt_to(previous);
        calls.push_back("after");
    }, NativeExit::kIret));

    cpu().interrupt(0x10);

    EXPECT_EQ(calls, (std::vector<std::string>{"hook", "bios", "after"}));
    EXPECT_EQ(cpu().regs.ax, 42);
    EXPECT_EQ(cpu().regs.sp, kStackTop);
}

TEST_F(CpuTest, JumpFarAndIntInstructionsInCodeBytes) {
    int reached = 0;
    FarPtr target = routine("target", [&] { ++reached; }, NativeExit::kIret);
    // The vector points at INT 63h; JMP FAR target, which IRETs for both.
    const FarPtr bytes{0x4100, 0};
    // INT 63h is at offset 0, its IRET at 2 and the far jump at 3. INT 64h runs the first, whose
    // vector leads to the jump. The jump pushes nothing, so the target's IRET returns to offset 2,
    // and the IRET there ends INT 64h.
    uint32_t at = bytes.linear();
    machine.memory.write8(at, 0xCD);
    machine.memory.write8(at + 1, 0x63);
    machine.memory.write8(at + 2, 0xCF);
    machine.memory.write8(at + 3, 0xEA);
    machine.memory.write_far(at + 4, target);
    cpu().set_vector(0x64, bytes);
    cpu().set_vector(0x63, bytes.plus(3));

    cpu().interrupt(0x64);

    EXPECT_EQ(reached, 1);
    EXPECT_EQ(cpu().regs.sp, kStackTop);
}

TEST_F(CpuTest, UnknownOpcodeFaultsNamingCsIp) {
    const FarPtr bytes{0x4200, 0x0020};
    machine.memory.write8(bytes.linear(), 0x8B);  // MOV: not interpreted
    cpu().set_vector(0x65, bytes);
    try {
        cpu().interrupt(0x65);
        // Reached only if the unknown opcode ran without a fault.
        FAIL() << "no fault";
    } catch (const MachineFault& fault) {
        EXPECT_NE(std::string(fault.what()).find("8B"), std::string::npos) << fault.what();
        // The address must be that of the opcode itself, not of the byte after it.
        EXPECT_NE(std::string(fault.what()).find("4200:0020"), std::string::npos) << fault.what();
    }
}

TEST_F(CpuTest, TrapWithoutRoutineFaults) {
    // The opcode that marks a native routine, put where none was registered.
    machine.memory.write8(linear(0x4300, 0), kTrapOpcode);
    cpu().set_vector(0x66, FarPtr{0x4300, 0});
    EXPECT_THROW(cpu().interrupt(0x66), MachineFault);
}

class IrqTest : public CpuTest {
protected:
    IrqTest() {
        // IRQ 0..7 on vectors 08h..0Fh, all unmasked.
        machine.ports.out(kPicCommand, 0x13);
        // After the command the data port takes its bytes in a fixed order: the vector base 08h,
        // the mode byte, and then, with the set-up complete, the interrupt mask. A mask of 00h
        // opens all eight lines.
        machine.ports.out(kPicData, 0x08);
        machine.ports.out(kPicData, 0x09);
        machine.ports.out(kPicData, 0x00);
        for (int irq = 0; irq < 8; ++irq) {
            cpu().set_vector(static_cast<uint8_t>(8 + irq), routine("irq", [this, irq] {
                log.push_back(irq);
                // Lets a test raise a second request in the middle of a handler. Interrupts are
                // enabled on both sides of the pulse, and the second call gives a request that may
                // nest the chance to be taken.
                if (nest_on == irq) {
                    cpu().set_interrupt_flag(true);  // STI inside the handler
                    machine.pic.pulse(nest_with);
                    cpu().set_interrupt_flag(true);
                    // Marks the end of the nested part: an entry logged before it ran inside this
                    // handler, one after it did not.
                    log.push_back(100 + irq);
                }
                if (send_eoi) machine.ports.out(kPicCommand, kEndOfInterrupt);
            }, NativeExit::kIret));
        }
    }
    std::vector<int> log;
    bool send_eoi = true;
    // No line has the number -1, so by default nothing nests.
    int nest_on = -1;
    int nest_with = -1;
};

TEST_F(IrqTest, TakenOnlyWhileInterruptsAreEnabled) {
    cpu().regs.flags = flag::kAlwaysOne;
    machine.pic.pulse(1);
    cpu().poll_interrupts();
    EXPECT_TRUE(log.empty());
    // The request was kept while IF was clear, and setting the flag takes it at once, without
    // another poll.
    cpu().set_interrupt_flag(true);
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST_F(IrqTest, MaskedLineWaitsUntilUnmasked) {
    cpu().regs.flags = flag::kAlwaysOne | flag::kInterrupt;
    // Bit 1 masks IRQ 1 alone.
    machine.ports.out(kPicData, 0x02);
    machine.pic.pulse(1);
    machine.ports.in(0x60);  // a port access is an instruction boundary
    EXPECT_TRUE(log.empty());
    // The write that unmasks the line is itself a port access, so the waiting request is taken
    // before it returns.
    machine.ports.out(kPicData, 0x00);
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST_F(IrqTest, WithoutEoiNoFurtherRequestOfThatPriorityIsTaken) {
    send_eoi = false;
    cpu().regs.flags = flag::kAlwaysOne | flag::kInterrupt;
    machine.pic.pulse(3);
    cpu().poll_interrupts();
    machine.pic.pulse(3);
    machine.pic.pulse(4);
    cpu().poll_interrupts();
    // IRQ 3 is still in service, so neither its second request nor the lower IRQ 4 gets in.
    EXPECT_EQ(log, std::vector<int>{3});
    machine.ports.out(kPicCommand, kEndOfInterrupt);
    // The EOI lets the second IRQ 3 in. It sends no EOI either, so IRQ 4 goes on waiting.
    EXPECT_EQ(log, (std::vector<int>{3, 3}));
}

TEST_F(IrqTest, HigherPriorityNestsInsideLowerWhenHandlerEnablesInterrupts) {
    nest_on = 4;
    nest_with = 0;
    cpu().regs.flags = flag::kAlwaysOne | flag::kInterrupt;
    machine.pic.pulse(4);
    cpu().poll_interrupts();
    // IRQ 0 ranks above IRQ 4 and is logged before the 104 that ends the outer handler's nested
    // part.
    EXPECT_EQ(log, (std::vector<int>{4, 0, 104}));
}

TEST_F(IrqTest, LowerPriorityWaitsForTheEoiOfTheHigher) {
    nest_on = 1;
    nest_with = 5;
    cpu().regs.flags = flag::kAlwaysOne | flag::kInterrupt;
    machine.pic.pulse(1);
    cpu().poll_interrupts();
    // IRQ 5 ranks below IRQ 1, so it stays out even with interrupts enabled and comes only after
    // the 101, once the EOI is sent.
    EXPECT_EQ(log, (std::vector<int>{1, 101, 5}));
}

TEST_F(IrqTest, RegistersAreRestoredAroundAHardwareInterrupt) {
    cpu().set_vector(0x09, routine("clobber", [this] {
        // The handler does not save AX. Unlike a software interrupt, which hands AX back as a
        // result, a hardware interrupt must leave the interrupted program's registers as they
        // were.
        cpu().regs.ax = 0xDEAD;
        machine.ports.out(kPicCommand, kEndOfInterrupt);
    }, NativeExit::kIret));
    cpu().regs.flags = flag::kAlwaysOne | flag::kInterrupt;
    cpu().regs.ax = 0x1234;
    machine.pic.pulse(1);
    cpu().poll_interrupts();
    EXPECT_EQ(cpu().regs.ax, 0x1234);
    EXPECT_EQ(cpu().regs.sp, kStackTop);
}

TEST_F(IrqTest, IretIsAnInstructionBoundary) {
    cpu().regs.flags = flag::kAlwaysOne | flag::kInterrupt;
    // IF is clear inside the routine, so the request stays pending until the IRET. The test never
    // polls by itself.
    cpu().set_vector(0x67, routine("request during call", [this] { machine.pic.pulse(2); },
                                   NativeExit::kIret));
    cpu().interrupt(0x67);
    EXPECT_EQ(log, std::vector<int>{2}) << "taken at the IRET that re-enables interrupts";
}

TEST_F(IrqTest, KeysQueuedAtOnceAreTakenOneAfterAnotherNotInsideEachOther) {
    // A keyboard handler as the BIOS's: read, acknowledge (the next byte
    // comes at once), EOI, IRET. Each key's interrupt follows the last one's
    // IRET, not inside it: the host's stack is as deep for the last key as
    // for the first, however many are queued.
    int taken = 0;
    // Start values that the first handler run replaces, whatever its address.
    uintptr_t shallowest = UINTPTR_MAX, deepest = 0;
    cpu().set_vector(0x09, routine("keyboard", [&] {
        // The address of a local variable shows how deep the host's stack is; volatile keeps it a
        // real object in memory.
        volatile char marker = 0;
        const auto here = reinterpret_cast<uintptr_t>(&marker);
        shallowest = std::min(shallowest, here);
        deepest = std::max(deepest, here);
        ++taken;
        // The byte is read before the acknowledge, which brings in the next one.
        machine.ports.in(kKeyboardData);
        machine.keyboard.acknowledge();
        machine.ports.out(kPicCommand, kEndOfInterrupt);
    }, NativeExit::kIret));
    constexpr int kKeys = 2000;
    cpu().regs.flags = flag::kAlwaysOne | flag::kInterrupt;
    machine.keyboard.send(std::vector<uint8_t>(kKeys, 0x2A));
    cpu().poll_interrupts();
    EXPECT_EQ(taken, kKeys);
    // Handlers nested in each other would add at least one host stack frame for each key, and 2000
    // of those cannot fit in 1024 bytes.
    EXPECT_LT(deepest - shallowest, 1024u) << "bytes of host stack between the keys' handlers";
    EXPECT_TRUE(machine.keyboard.idle());
    EXPECT_EQ(cpu().regs.sp, kStackTop);
}

}  // namespace
}  // namespace pc
