// The speech controller as a DOS program: installation, the second copy,
// and removal, on the BIOS and the virtual DOS.

#include "controller/core/residency.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "controller/core/speech_controller.h"
#include "controller/machine/hook_layer.h"
#include "dos/runtime.h"
#include "shared/hook_block.h"
#include "synth/synthesizer.h"
#include "tests/controller/controller_on_dos.h"
#include "tests/dos/dos_fixture.h"

namespace controller {
namespace {

// Runs the controller as a program on the virtual DOS and checks what it leaves behind when it
// loads, when it refuses to load and when it is removed. Each test passes run() the body of a host
// program, and that body usually spawns "DECTLK", which stays resident while the host goes on.
// Results are mostly captured inside the body, as snapshots of the interrupt vectors, exit codes
// and serial bytes, and compared once run() has returned. The resident's own state is reached
// through the fixture's controller_program, which a test may use only after a spawn.
struct Vectors {
    pc::FarPtr v09, v10, v16, v28, v61;
    friend bool operator==(const Vectors&, const Vectors&) = default;
};

// Covers the service interrupt at 61h alone. A test that pushes the service onto a later vector
// must read that vector itself, since this snapshot would not show it.
Vectors read_vectors(const pc::Machine& machine) {
    return {machine.cpu.vector(0x09), machine.cpu.vector(0x10), machine.cpu.vector(0x16),
            machine.cpu.vector(0x28), machine.cpu.vector(0x61)};
}

class ResidencyTest : public testing::ControllerOnDos {
  protected:
    // Lets virtual time pass so the last bytes cross the serial line.
    void drain() {
        // The count is of idle steps, not of time or bytes. Call it before looking at what a
        // synthesizer received; otherwise the tail of the text may still be on the line.
        for (int i = 0; i < 2000; ++i) machine.idle();
    }

    // Copies the raw bytes, command characters and carriage returns included, and leaves them
    // pending, so a second call returns the same text plus whatever arrived since.
    std::string sent() const {
        const auto& bytes = synthesizer.received().pending();
        return std::string(bytes.begin(), bytes.end());
    }

    // Every vector from 61h to 67h belongs to somebody else; 68h is free or not.
    // Returns the exit code and what INT 10h function 90h answers afterwards.
    std::pair<int, uint8_t> install_with_user_vectors_taken(bool free_68) {
        // The -1 keeps a spawn that never ran from looking like exit code 0.
        std::pair<int, uint8_t> result{-1, 0};
        run([&](dos::Process& process) {
            dos::Runtime runtime(process);
            pc::FarPtr other{0x0070, 0x0010};
            // Any non-null pointer makes a vector count as taken; nothing in these tests calls
            // through 0070:0010.
            for (uint8_t vector = 0x61; vector <= 0x67; ++vector) runtime.set_vector(vector, other);
            // A null pointer is what marks a vector as free, so with free_68 false the whole range
            // 61h to 68h is occupied.
            runtime.set_vector(0x68, free_68 ? pc::FarPtr{} : other);
            result.first = static_cast<int>(runtime.spawn("DECTLK", {}).value);
            // AH is loaded with 90h and read back after the call. An installed video hook replaces
            // it with the service vector; with no hook it comes back as 90h, so the two outcomes
            // can be told apart.
            machine.cpu.regs.ax = 0x9000;
            machine.cpu.interrupt(0x10);
            result.second = machine.cpu.regs.ah();
            return 0;
        });
        return result;
    }

    // Vectors `taken` belong to somebody else; returns the exit code and the
    // vector INT 10h function 90h reports afterwards.
    std::pair<int, uint8_t> install_with_taken(const std::vector<uint8_t>& taken) {
        std::pair<int, uint8_t> result{-1, 0};
        run([&](dos::Process& process) {
            dos::Runtime runtime(process);
            // Vectors left out of the list keep their boot value. With {61h, 63h} taken, 62h is
            // the first one the installer can use.
            for (uint8_t vector : taken) runtime.set_vector(vector, pc::FarPtr{0x0070, 0x0010});
            result.first = static_cast<int>(runtime.spawn("DECTLK", {}).value);
            machine.cpu.regs.ax = 0x9000;
            machine.cpu.interrupt(0x10);
            result.second = machine.cpu.regs.ah();
            return 0;
        });
        return result;
    }
};

TEST_F(ResidencyTest, InstallsTheFiveHooksGreetsAndStaysResident) {
    Vectors before, after;
    int exit_code = -1;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        // Must come before the spawn: these are the values that the hook blocks are later expected
        // to hold as their previous vectors.
        before = read_vectors(machine);
        exit_code = static_cast<int>(runtime.spawn("DECTLK", {}).value);
        after = read_vectors(machine);
        // The greeting is still crossing the serial line when the spawn returns, and the exact
        // comparison of the sent bytes below needs all of it.
        drain();
        return 0;
    });

    EXPECT_EQ(exit_code, 0);
    const pc::Memory& memory = machine.memory;
    // A changed vector alone would not prove whose hook it is, so each one is looked up by the
    // identity text in its block.
    EXPECT_FALSE(shared::hook_find(memory, after.v09, shared::kIdentKeyboardHardware).is_null());
    EXPECT_FALSE(shared::hook_find(memory, after.v10, shared::kIdentVideo).is_null());
    EXPECT_FALSE(shared::hook_find(memory, after.v16, shared::kIdentKeyboardService).is_null());
    EXPECT_FALSE(shared::hook_find(memory, after.v28, shared::kIdentIdle).is_null());
    EXPECT_FALSE(shared::hook_find(memory, after.v61, shared::kIdentService).is_null());
    // 61h was empty at boot, which is why the service lands there and not on a later vector.
    EXPECT_TRUE(before.v61.is_null());
    // Each block's previous vector is what the vector held before.
    EXPECT_EQ(shared::read_hook_block(memory, after.v10).previous(), before.v10);
    EXPECT_EQ(shared::read_hook_block(memory, after.v09).previous(), before.v09);
    // Lines 15 and 16 are read (blank at boot) before the greeting.
    EXPECT_EQ(sent(), std::string("\x05" "E" "\x05" "12V" "\x05" "24P\r" "\x05" "M\r") +
                          "blank\rblank\rsystem ready \r");
    // Staying resident resizes and keeps DOS memory blocks; the chain of block headers must still
    // be walkable afterwards.
    EXPECT_TRUE(dos->chain_valid());
}

TEST_F(ResidencyTest, SecondCopyRefusesAndChangesNoVector) {
    Vectors first, second;
    int second_exit = -1;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        first = read_vectors(machine);
        second_exit = static_cast<int>(runtime.spawn("DECTLK", {}).value);
        second = read_vectors(machine);
        return 0;
    });
    EXPECT_EQ(second_exit, kExitShort);
    // The snapshots are taken on either side of the second spawn, so equality shows that the
    // refused copy hooked nothing, not even for good measure on top of the first.
    EXPECT_EQ(first, second);
    EXPECT_NE(console.find("\r\nYARO is already loaded"), std::string::npos) << console;
}

TEST_F(ResidencyTest, WithEveryUserVectorTakenTheServiceGoesOn68h) {
    auto [exit_code, answer] = install_with_user_vectors_taken(true);
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(answer, 0x68) << "INT 10h function 90h reports the vector used";
    EXPECT_FALSE(shared::hook_find(machine.memory, machine.cpu.vector(0x68), shared::kIdentService)
                     .is_null());
}

TEST_F(ResidencyTest, WithEvery61hTo68hTakenNothingIsHooked) {
    auto [exit_code, answer] = install_with_user_vectors_taken(false);
    EXPECT_EQ(exit_code, kExitShort);
    // AH comes back just as it was loaded, so a failed search for a service vector must not leave
    // the video hook behind.
    EXPECT_EQ(answer, 0x90) << "nothing hooked INT 10h";
    EXPECT_NE(console.find("no free service interrupt"), std::string::npos);
}

TEST_F(ResidencyTest, ArgumentTwoWithMoreArgumentsChoosesCom2) {
    // Created before the run so that it is already listening on the second port when the
    // controller sends its greeting.
    synth::Synthesizer com2{machine, 2};
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {"2", "F", "F"});
        drain();
        return 0;
    });
    ASSERT_NE(controller_program, nullptr);
    // The index counts from zero: 0 is COM1 and 1 is COM2.
    EXPECT_EQ(controller_program->resident()->startup.com_index, 1);
    // Choosing COM2 must also keep the first port silent, so both synthesizers are checked.
    EXPECT_TRUE(synthesizer.received().empty());
    EXPECT_FALSE(com2.utterances().empty());
}

TEST_F(ResidencyTest, ComPortFromTheFirstArgumentOnlyWithAnotherAfterIt) {
    struct Case {
        std::vector<std::string> args;
        uint8_t com_index;
    };
    // The pair {"2", "F"} against {"2"} is the heart of the table: the same first argument selects
    // COM2 only when another follows it. The other rows all fall back to index 0.
    const Case cases[] = {
        {{"2", "F"}, 1},
        {{"2"}, 0},
        {{"F", "F", "F"}, 0},
        {{"1", "F"}, 0},
        {{}, 0},
    };
    std::vector<int> chosen;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        for (const Case& c : cases) {
            runtime.spawn("DECTLK", c.args);
            chosen.push_back(controller_program->resident()->startup.com_index);
            // Without removal the next spawn would find this copy and refuse to load, and the
            // remaining cases would not be tested.
            remove_resident(*controller_program->resident());
        }
        return 0;
    });
    // Guards the indexing in the loop below, which would run past the end of the results if a case
    // had been missed.
    ASSERT_EQ(chosen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(chosen[i], cases[i].com_index) << i;
}

TEST_F(ResidencyTest, PspProbeFindsTheCurrentPspWord) {
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        return 0;
    });
    ASSERT_NE(controller_program, nullptr);
    const StartupState& startup = controller_program->resident()->startup;
    // An assertion that stops the test, because the next step uses the first entry of the list.
    ASSERT_GE(startup.psp_word_count, 1);
    // The probe stores offsets within DOS's own segment, not a PSP value. Reading the word here,
    // after the program has ended, checks that the address found at startup still follows the
    // current process.
    uint16_t word = machine.memory.read16(pc::linear(startup.indos_segment, startup.psp_words[0]));
    EXPECT_EQ(word, dos->current_psp());
}

TEST_F(ResidencyTest, EachHookHasItsKindStackAndTextAndTheStacksStayResident) {
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        return 0;
    });
    // The slice is the stack size in bytes for one nesting level and levels is how deep the hook
    // may nest, so a hook's whole stack takes slice times levels.
    struct Hook {
        uint8_t vector;
        std::string_view ident;
        bool hardware;
        uint16_t slice, levels;
    };
    // In the order the stacks are allocated.
    const Hook hooks[] = {
        {0x09, shared::kIdentKeyboardHardware, true, 350, 4},
        {0x10, shared::kIdentVideo, false, 250, 2},
        {0x16, shared::kIdentKeyboardService, false, 650, 5},
        {0x28, shared::kIdentIdle, false, 1149, 2},
        {0x61, shared::kIdentService, false, 1049, 1},
    };
    const pc::Memory& memory = machine.memory;
    // INT 16h and INT 09h serve as the references for the two kinds of dispatcher. The loop
    // compares every other hook with one of them, which means little unless the two differ, hence
    // the check that follows.
    HookBlock service = shared::read_hook_block(memory, machine.cpu.vector(0x16));
    HookBlock hardware = shared::read_hook_block(memory, machine.cpu.vector(0x09));
    EXPECT_NE(service.dispatcher(), hardware.dispatcher());
    // Starts at zero so that the first stack passes the ordering check wherever it lies.
    uint32_t stacks_end = 0;
    for (const Hook& hook : hooks) {
        SCOPED_TRACE(hook.ident);
        pc::FarPtr at = machine.cpu.vector(hook.vector);
        // The lookup must return the vector's own address: the block sits directly at the entry
        // point, with no other hook in front of it.
        ASSERT_EQ(shared::hook_find(memory, at, hook.ident), at);
        HookBlock block = shared::read_hook_block(memory, at);
        EXPECT_EQ(block.dispatcher(), hook.hardware ? hardware.dispatcher() : service.dispatcher());
        EXPECT_EQ(block.slice_size, hook.slice);
        EXPECT_EQ(block.max_level, hook.levels);
        // Outside any interrupt the nesting level is back at 0 and the stack top at its starting
        // offset; a hook that failed to unwind would show up here.
        EXPECT_EQ(block.level, 0);
        EXPECT_EQ(block.stack_top, block.stack_offset);
        EXPECT_EQ(block.stack_segment, block.data_segment);
        uint32_t start = block.stack_area().linear();
        EXPECT_GE(start, stacks_end) << "stacks allocated in this order, none overlapping";
        // The end is exclusive. For INT 09h it is start + 350 * 4 = start + 1400, and the INT 10h
        // stack may begin exactly there or later.
        stacks_end = start + uint32_t{hook.slice} * hook.levels;
    }
    // The memory kept resident reaches past the last stack.
    uint16_t psp = service.psp;
    // The paragraph below a PSP is the DOS header of its memory block, and the word at offset 3 of
    // it is the block's size in paragraphs. With a PSP of 1000h and a size of 200h, the block ends
    // at 1200:0000.
    uint16_t kept = memory.read16(pc::linear(static_cast<uint16_t>(psp - 1), 3));
    EXPECT_LE(stacks_end, pc::linear(static_cast<uint16_t>(psp + kept), 0));
}

TEST_F(ResidencyTest, ServiceGoesOnTheFirstFreeUserVector) {
    auto [exit_code, answer] = install_with_taken({0x61, 0x63});
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(answer, 0x62);
    EXPECT_FALSE(shared::hook_find(machine.memory, machine.cpu.vector(0x62), shared::kIdentService).is_null());
    // The taken vector past the chosen one must be left as it was.
    EXPECT_EQ(machine.cpu.vector(0x63), (pc::FarPtr{0x0070, 0x0010}));
}

TEST_F(ResidencyTest, CopyOnALaterUserVectorIsFoundPastAFreeOne) {
    Vectors first, second;
    pc::FarPtr first_64, second_64;
    int second_exit = -1;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        // Occupying 61h to 63h pushes the first copy's service onto 64h.
        for (uint8_t vector = 0x61; vector <= 0x63; ++vector) runtime.set_vector(vector, {0x0070, 0x0010});
        runtime.spawn("DECTLK", {});
        // Freeing them again leaves a gap below the installed copy. A second copy that stopped
        // searching at the first free vector would settle on 61h and load twice.
        for (uint8_t vector = 0x61; vector <= 0x63; ++vector) runtime.set_vector(vector, {});
        first = read_vectors(machine);
        // Read separately because the snapshot stops at 61h.
        first_64 = machine.cpu.vector(0x64);
        second_exit = static_cast<int>(runtime.spawn("DECTLK", {}).value);
        second = read_vectors(machine);
        second_64 = machine.cpu.vector(0x64);
        return 0;
    });
    // Confirms the setup: unless the first copy really is on 64h, the rest of the test proves
    // nothing.
    ASSERT_FALSE(shared::hook_find(machine.memory, first_64, shared::kIdentService).is_null());
    EXPECT_EQ(second_exit, kExitShort);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first_64, second_64);
    EXPECT_NE(console.find("YARO is already loaded"), std::string::npos);
}

TEST_F(ResidencyTest, ServiceInterruptAnswersInAxAndKeepsTheOtherRegisters) {
    std::vector<uint16_t> answers;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        // The name lives in the calling program's data segment and is handed over in ES:SI.
        const pc::FarPtr kName = process.data(process.near_alloc(16));
        machine.memory.write_string(kName.linear(), "YARO.YCF");
        for (uint16_t ax : {uint16_t{0x0005}, uint16_t{0x0001}, uint16_t{0x0103}}) {
            machine.cpu.regs.ax = ax;
            machine.cpu.regs.es = kName.segment;
            machine.cpu.regs.si = kName.offset;
            // A marker that is set anew in each round, so a handler that spoils BX is caught in
            // the round where it happens.
            machine.cpu.regs.bx = 0xBEEF;
            machine.cpu.interrupt(0x61);
            // Answers are stored as pairs, AX then BX, giving six entries for the three calls.
            answers.push_back(machine.cpu.regs.ax);
            answers.push_back(machine.cpu.regs.bx);
        }
        return 0;
    });
    // 5 is no function; there is no YARO.YCF to load; AH is not part of the
    // function number and comes back 0.
    EXPECT_EQ(answers, (std::vector<uint16_t>{2, 0xBEEF, 1, 0xBEEF, 0, 0xBEEF}));
}

TEST_F(ResidencyTest, RemovalRestoresEveryVectorAndFreesEveryBlock) {
    Vectors before, restored;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        before = read_vectors(machine);
        runtime.spawn("DECTLK", {});
        // Removal is started from another program's process, so it has to free memory that does
        // not belong to the caller.
        remove_resident(*controller_program->resident());
        restored = read_vectors(machine);
        return 0;
    });
    EXPECT_EQ(before, restored);
    uint16_t psp = controller_program->resident()->psp;
    // Compares owners rather than one address, so a leftover environment or extra allocation fails
    // the test as well as the program block.
    for (const dos::MemoryBlock& block : dos->memory_blocks()) EXPECT_NE(block.owner, psp);
    EXPECT_TRUE(dos->chain_valid());
    EXPECT_EQ(console.find("ERROR removing intrupts"), std::string::npos);
}

TEST_F(ResidencyTest, RemovalClosesTheSerialLinkAndTurnsSpeechOn) {
    pc::FarPtr irq_before, irq_installed, irq_after;
    uint8_t mask_after = 0;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        // INT 0Ch is where IRQ 4, the first serial port's line, arrives.
        irq_before = machine.cpu.vector(0x0C);
        runtime.spawn("DECTLK", {});
        irq_installed = machine.cpu.vector(0x0C);
        // Speech is switched off first; otherwise the value expected at the end could simply be
        // the one from startup.
        controller_program->resident()->synth.speech_on = 0;
        remove_resident(*controller_program->resident());
        irq_after = machine.cpu.vector(0x0C);
        mask_after = machine.pic.imr();
        return 0;
    });
    // Shows that installation did take the interrupt; without this the restored value would be no
    // evidence.
    EXPECT_NE(irq_installed, irq_before);
    EXPECT_EQ(irq_after, irq_before);
    // Bit 4 of the interrupt mask is 10h, and a set bit blocks the line.
    EXPECT_EQ(mask_after & 0x10, 0x10) << "IRQ 4 masked again";
    EXPECT_EQ(controller_program->resident()->synth.speech_on, 0xFF);
}

TEST_F(ResidencyTest, RemovalWhoseMemoryCannotBeFreedSaysSoAfterRestoringTheVectors) {
    Vectors before, restored;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        before = read_vectors(machine);
        runtime.spawn("DECTLK", {});
        Resident& resident = *controller_program->resident();
        // Something has freed the controller's memory already: nothing is
        // left for removal to free.
        EXPECT_EQ(resident.hooks.hook_release_memory(resident.psp), 0);
        remove_resident(resident);
        restored = read_vectors(machine);
        return 0;
    });
    // The failure to free memory must not stop the vectors from being put back, since they would
    // otherwise point into memory that DOS can hand out again.
    EXPECT_EQ(before, restored);
    EXPECT_NE(console.find("ERROR removing intrupts\r\n"), std::string::npos) << console;
}

// A resident program that owns two blocks besides its PSP's and its
// environment's.
TEST_F(ResidencyTest, ReleaseMemoryFreesEveryBlockOfThatPspAndNoOther) {
    uint16_t keeper_psp = 0;
    // Registered here but run only when the host spawns it below, which is when keeper_psp gets
    // its value.
    add_program("KEEPER", [&](dos::Process& process) {
        dos::Runtime runtime(process);
        keeper_psp = process.psp();
        runtime.allocate(4);
        runtime.allocate(9);
        runtime.keep_resident(0, process.resident_paragraphs());
        return 0;
    });
    std::vector<int> results;
    std::vector<uint16_t> owned_by_caller_before, owned_by_caller_after;
    // Walks the current block list on each call, so the results before and after a release can be
    // compared.
    auto owned_by = [&](uint16_t psp) {
        std::vector<uint16_t> segments;
        for (const dos::MemoryBlock& block : dos->memory_blocks())
            if (block.owner == psp) segments.push_back(block.segment());
        return segments;
    };
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        // Gives the caller a block of its own, so that a release that frees too much has something
        // to damage.
        runtime.allocate(3);
        runtime.spawn("KEEPER", {});
        EXPECT_EQ(owned_by(keeper_psp).size(), 4u) << "PSP, environment and two more";
        // The word at offset 2Ch of a PSP is the segment of the program's environment.
        uint16_t environment = machine.memory.read16(pc::linear(keeper_psp, 0x2C));
        EXPECT_LT(environment, keeper_psp) << "the walk must start below the PSP";
        owned_by_caller_before = owned_by(process.psp());
        // Built for the calling process, while the PSP to release is passed separately; the two
        // must not be confused.
        HookLayer hooks(machine, process.code(), process.data_segment(), process.psp());
        results.push_back(hooks.hook_release_memory(keeper_psp));
        owned_by_caller_after = owned_by(process.psp());
        EXPECT_TRUE(owned_by(keeper_psp).empty());
        // The repeat call finds no block with that owner and reports 9 instead of 0, which is how
        // a caller learns that nothing was freed.
        results.push_back(hooks.hook_release_memory(keeper_psp));
        return 0;
    });
    EXPECT_EQ(results, (std::vector<int>{0, 9})) << "9: nothing was left to free";
    EXPECT_EQ(owned_by_caller_after, owned_by_caller_before);
    EXPECT_TRUE(dos->chain_valid());
}

TEST_F(ResidencyTest, RemovalGivesTheHardwareCursorBackToTheApplication) {
    uint16_t taken = 0, given_back = 0;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        Resident& resident = *controller_program->resident();
        // The application's cursor at row 3, column 7; the YARO cursor shows
        // itself at row 10, column 20.
        machine.cpu.regs.ax = 0x0200;
        // BH selects page 0, and DX carries the row in DH and the column in DL: 0307h is row 3,
        // column 7.
        machine.cpu.regs.bx = 0x0000;
        machine.cpu.regs.dx = 0x0307;
        machine.cpu.interrupt(0x10);
        set_yaro_active(resident, true);
        set_yaro_position(resident, 10, 20);
        yaro_show(resident);
        // Must be read before removal. It proves that the YARO cursor had really taken the
        // hardware cursor, at 10 * 80 + 20 = 820; removal then has to bring it back to 3 * 80 + 7
        // = 247.
        taken = machine.crtc.cursor_address();
        remove_resident(resident);
        given_back = machine.crtc.cursor_address();
        return 0;
    });
    EXPECT_EQ(taken, 10 * 80 + 20);
    EXPECT_EQ(given_back, 3 * 80 + 7);
}

TEST_F(ResidencyTest, RemovalRefusesWhenAnotherProgramHookedOverIt) {
    add_program("HOOKER", [&](dos::Process& process) {
        dos::Runtime runtime(process);
        pc::FarPtr previous = runtime.get_vector(0x10);
        // The new handler passes each call on, so the controller still works underneath it. The
        // old vector is captured by value because the handler is called long after this program
        // body has returned.
        pc::FarPtr mine = process.code().add(
            "hooker", [&machine = machine, previous] { machine.cpu.interrupt_to(previous); },
            pc::NativeExit::kIret);
        runtime.set_vector(0x10, mine);
        // The program has to stay loaded, since INT 10h now leads into it.
        runtime.keep_resident(0, process.resident_paragraphs());
        return 0;
    });
    Vectors hooked, after;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        runtime.spawn("HOOKER", {});
        hooked = read_vectors(machine);
        // Discards the greeting, so that whatever is found afterwards was spoken because of the
        // removal.
        synthesizer.utterances().clear();
        remove_resident(*controller_program->resident());
        after = read_vectors(machine);
        drain();
        return 0;
    });
    // One foreign hook on INT 10h blocks the whole removal: the vectors that still point at the
    // controller stay in place too, and it is not left half removed.
    EXPECT_EQ(hooked, after);
    ASSERT_FALSE(synthesizer.utterances().empty());
    // The last utterance is compared, so other speech before the message would not fail the test.
    EXPECT_EQ(synthesizer.utterances().pending().back().text,
              "error interrupt corruption remove aborted");
}

}  // namespace
}  // namespace controller
