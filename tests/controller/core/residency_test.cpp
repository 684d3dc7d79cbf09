// The speech controller as a DOS program: installation, the second copy,
// and removal, on the BIOS and the virtual DOS.

#include "controller/core/residency.h"

#include <gtest/gtest.h>

#include <string>

#include "controller/core/speech_controller.h"
#include "dos/runtime.h"
#include "shared/hook_block.h"
#include "synth/synthesizer.h"
#include "tests/dos/dos_fixture.h"

namespace controller {
namespace {

using dos_test::DosTest;

struct Vectors {
    pc::FarPtr v09, v10, v16, v28, v61;
    friend bool operator==(const Vectors&, const Vectors&) = default;
};

Vectors read_vectors(const pc::Machine& machine) {
    return {machine.cpu.vector(0x09), machine.cpu.vector(0x10), machine.cpu.vector(0x16),
            machine.cpu.vector(0x28), machine.cpu.vector(0x61)};
}

class ResidencyTest : public DosTest {
  protected:
    void SetUp() override {
        DosTest::SetUp();
        make_dos();
        dos->programs().add("DECTLK", [this] {
            auto program = std::make_unique<SpeechController>();
            controller_program = program.get();
            return program;
        });
        dos::install_stubs(drive, {{"DECTLK.EXE", "DECTLK"}});
    }

    // Lets virtual time pass so the last bytes cross the serial line.
    void drain() {
        for (int i = 0; i < 2000; ++i) machine.idle();
    }

    std::string sent() const {
        const auto& bytes = synthesizer.received().pending();
        return std::string(bytes.begin(), bytes.end());
    }

    // Every vector from 61h to 67h belongs to somebody else; 68h is free or not.
    // Returns the exit code and what INT 10h function 90h answers afterwards.
    std::pair<int, uint8_t> install_with_user_vectors_taken(bool free_68) {
        std::pair<int, uint8_t> result{-1, 0};
        run([&](dos::Process& process) {
            dos::Runtime runtime(process);
            pc::FarPtr other{0x0070, 0x0010};
            for (uint8_t vector = 0x61; vector <= 0x67; ++vector) runtime.set_vector(vector, other);
            runtime.set_vector(0x68, free_68 ? pc::FarPtr{} : other);
            result.first = static_cast<int>(runtime.spawn("DECTLK", {}).value);
            machine.cpu.regs.ax = 0x9000;
            machine.cpu.interrupt(0x10);
            result.second = machine.cpu.regs.ah();
            return 0;
        });
        return result;
    }

    synth::Synthesizer synthesizer{machine, 1};
    SpeechController* controller_program = nullptr;
};

TEST_F(ResidencyTest, InstallsTheFiveHooksGreetsAndStaysResident) {
    Vectors before, after;
    int exit_code = -1;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        before = read_vectors(machine);
        exit_code = static_cast<int>(runtime.spawn("DECTLK", {}).value);
        after = read_vectors(machine);
        drain();
        return 0;
    });

    EXPECT_EQ(exit_code, 0);
    const pc::Memory& memory = machine.memory;
    EXPECT_FALSE(shared::hook_find(memory, after.v09, shared::kIdentKeyboardHardware).is_null());
    EXPECT_FALSE(shared::hook_find(memory, after.v10, shared::kIdentVideo).is_null());
    EXPECT_FALSE(shared::hook_find(memory, after.v16, shared::kIdentKeyboardService).is_null());
    EXPECT_FALSE(shared::hook_find(memory, after.v28, shared::kIdentIdle).is_null());
    EXPECT_FALSE(shared::hook_find(memory, after.v61, shared::kIdentService).is_null());
    EXPECT_TRUE(before.v61.is_null());
    // Each block's previous vector is what the vector held before.
    EXPECT_EQ(shared::read_hook_block(memory, after.v10).previous(), before.v10);
    EXPECT_EQ(shared::read_hook_block(memory, after.v09).previous(), before.v09);
    EXPECT_EQ(sent(),
              "\x05"
              "E\x05"
              "12V\x05"
              "24P\r\x05M\rsystem ready \r");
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
    EXPECT_EQ(answer, 0x90) << "nothing hooked INT 10h";
    EXPECT_NE(console.find("no free service interrupt"), std::string::npos);
}

TEST_F(ResidencyTest, ArgumentTwoWithMoreArgumentsChoosesCom2) {
    synth::Synthesizer com2{machine, 2};
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {"2", "F", "F"});
        drain();
        return 0;
    });
    ASSERT_NE(controller_program, nullptr);
    EXPECT_EQ(controller_program->resident()->startup.com_index, 1);
    EXPECT_TRUE(synthesizer.received().empty());
    EXPECT_FALSE(com2.utterances().empty());
}

TEST_F(ResidencyTest, PspProbeFindsTheCurrentPspWord) {
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        return 0;
    });
    ASSERT_NE(controller_program, nullptr);
    const StartupState& startup = controller_program->resident()->startup;
    ASSERT_GE(startup.psp_word_count, 1);
    uint16_t word = machine.memory.read16(pc::linear(startup.indos_segment, startup.psp_words[0]));
    EXPECT_EQ(word, dos->current_psp());
}

TEST_F(ResidencyTest, RemovalRestoresEveryVectorAndFreesEveryBlock) {
    Vectors before, restored;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        before = read_vectors(machine);
        runtime.spawn("DECTLK", {});
        remove_resident(*controller_program->resident());
        restored = read_vectors(machine);
        return 0;
    });
    EXPECT_EQ(before, restored);
    uint16_t psp = controller_program->resident()->psp;
    for (const dos::MemoryBlock& block : dos->memory_blocks()) EXPECT_NE(block.owner, psp);
    EXPECT_TRUE(dos->chain_valid());
    EXPECT_EQ(console.find("ERROR removing intrupts"), std::string::npos);
}

TEST_F(ResidencyTest, RemovalRefusesWhenAnotherProgramHookedOverIt) {
    add_program("HOOKER", [&](dos::Process& process) {
        dos::Runtime runtime(process);
        pc::FarPtr previous = runtime.get_vector(0x10);
        pc::FarPtr mine = process.code().add(
            "hooker", [&machine = machine, previous] { machine.cpu.interrupt_to(previous); },
            pc::NativeExit::kIret);
        runtime.set_vector(0x10, mine);
        runtime.keep_resident(0, process.resident_paragraphs());
        return 0;
    });
    Vectors hooked, after;
    run([&](dos::Process& process) {
        dos::Runtime runtime(process);
        runtime.spawn("DECTLK", {});
        runtime.spawn("HOOKER", {});
        hooked = read_vectors(machine);
        synthesizer.utterances().clear();
        remove_resident(*controller_program->resident());
        after = read_vectors(machine);
        drain();
        return 0;
    });
    EXPECT_EQ(hooked, after);
    ASSERT_FALSE(synthesizer.utterances().empty());
    EXPECT_EQ(synthesizer.utterances().pending().back().text,
              "error interrupt corruption remove aborted");
}

}  // namespace
}  // namespace controller
