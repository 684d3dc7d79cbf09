// Keep resident: the program's memory, routines and C++ object outlive its
// exit, and later programs load around them.

#include "dos_fixture.h"

namespace dos_test {
namespace {

constexpr uint8_t kServiceVector = 0x60;
constexpr uint16_t kAnswer = 0x1234;

class ResidentProgram : public dos::Program {
public:
    explicit ResidentProgram(ResidentProgram** created) { *created = this; }

    int main(dos::Process& process) override {
        dos::Runtime rt(process);
        psp = rt.get_psp();
        pc::Machine& machine = process.machine();
        // A service routine placed in the program's own block, answering
        // from the object's state.
        pc::FarPtr service = process.code().add("resident service", [this, &machine] {
            ++calls;
            machine.cpu.regs.ax = kAnswer;
        }, pc::NativeExit::kIret);
        rt.set_vector(kServiceVector, service);
        extra = static_cast<uint16_t>(rt.allocate(0x20).value);
        heap_block = process.near_alloc(0x300);
        kept = process.resident_paragraphs();
        rt.keep_resident(5, kept);
        return 0;
    }

    uint16_t psp = 0, extra = 0, heap_block = 0, kept = 0;
    int calls = 0;
};

TEST_F(DosTest, AResidentProgramKeepsItsParagraphsBlocksRoutinesAndObject) {
    make_dos();
    ResidentProgram* resident = nullptr;
    dos->programs().add("TSR", [&resident] { return std::make_unique<ResidentProgram>(&resident); });
    dos::install_stubs(drive, {{"TSR.EXE", "TSR"}});
    uint16_t other_psp = 0, other_top = 0;
    add_program("OTHER", [&](dos::Process& p) {
        dos::Runtime rt(p);
        other_psp = rt.get_psp();
        // Everything that is left, to see that it lies outside the resident's memory.
        dos::Result largest = rt.allocate(0xFFFF);
        dos::Result all = rt.allocate(static_cast<uint16_t>(largest.value));
        other_top = static_cast<uint16_t>(all.value + largest.value);
        return 0;
    });

    dos::Result spawned;
    dos::ExitStatus status;
    std::vector<dos::MemoryBlock> chain;
    uint16_t answer = 0;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        spawned = rt.spawn("TSR", {});
        status = rt.exit_status();
        chain = dos->memory_blocks();
        p.machine().cpu.regs.ax = 0;
        p.machine().cpu.interrupt(kServiceVector);
        answer = p.machine().cpu.regs.ax;
        rt.spawn("OTHER", {});
        return 0;
    });
    ASSERT_NE(resident, nullptr);
    EXPECT_EQ(spawned.value, 5u);
    EXPECT_EQ(status.how, dos::Termination::kResident);

    auto owned = [&](uint16_t segment) {
        for (const dos::MemoryBlock& block : chain)
            if (block.segment() == segment) return std::optional<dos::MemoryBlock>(block);
        return std::optional<dos::MemoryBlock>();
    };
    std::optional<dos::MemoryBlock> main_block = owned(resident->psp);
    ASSERT_TRUE(main_block);
    EXPECT_EQ(main_block->owner, resident->psp);
    EXPECT_EQ(main_block->paragraphs, resident->kept);
    EXPECT_EQ(main_block->name, "TSR");
    std::optional<dos::MemoryBlock> extra_block = owned(resident->extra);
    ASSERT_TRUE(extra_block);
    EXPECT_EQ(extra_block->owner, resident->psp);
    // The kept paragraphs reach past the near heap the program used.
    EXPECT_GT(resident->kept * 16u, resident->heap_block + 0x300u);

    // The routine still runs, on the object that went resident.
    EXPECT_EQ(answer, kAnswer);
    EXPECT_EQ(resident->calls, 1);
    // And still after boot has returned.
    machine.cpu.interrupt(kServiceVector);
    EXPECT_EQ(resident->calls, 2);

    // Programs loaded later stay out of the resident's memory.
    uint16_t resident_end = static_cast<uint16_t>(resident->psp + resident->kept);
    EXPECT_TRUE(other_psp > resident_end || other_top <= resident->psp - 1)
        << "other " << other_psp << "-" << other_top << ", resident " << resident->psp << "-" << resident_end;
    EXPECT_TRUE(dos->chain_valid());
}

// A resident that says it has work under way for as long as `busy` is set.
class BusyResident : public dos::Program {
public:
    BusyResident(bool busy, uint16_t& psp) : busy_(busy), psp_(psp) {}
    int main(dos::Process& process) override {
        dos::Runtime rt(process);
        psp_ = rt.get_psp();
        rt.keep_resident(0, process.resident_paragraphs());
        return 0;
    }
    bool work_under_way() const override { return busy_; }

private:
    bool busy_;
    uint16_t& psp_;
};

TEST_F(DosTest, AResidentThatFreedItsBlockHasNoWorkUnderWayThoughALaterOneGetsItsPsp) {
    make_dos();
    uint16_t first_psp = 0, second_psp = 0;
    dos->programs().add("BUSY", [&] { return std::make_unique<BusyResident>(true, first_psp); });
    dos->programs().add("IDLE", [&] { return std::make_unique<BusyResident>(false, second_psp); });
    dos::install_stubs(drive, {{"BUSY.EXE", "BUSY"}, {"IDLE.EXE", "IDLE"}});

    bool busy_while_resident = false, busy_once_freed = true, busy_with_the_second = true;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        rt.spawn("BUSY", {});
        busy_while_resident = dos->resident_work_under_way();
        // What a resident's removal does: every block it owns back to DOS.
        for (const dos::MemoryBlock& block : dos->memory_blocks())
            if (block.owner == first_psp) rt.free(block.segment());
        busy_once_freed = dos->resident_work_under_way();
        rt.spawn("IDLE", {});
        busy_with_the_second = dos->resident_work_under_way();
        return 0;
    });
    EXPECT_TRUE(busy_while_resident);
    EXPECT_FALSE(busy_once_freed);
    ASSERT_EQ(second_psp, first_psp) << "the second resident must reuse the PSP to show the fault";
    EXPECT_FALSE(busy_with_the_second);
}

}  // namespace
}  // namespace dos_test
