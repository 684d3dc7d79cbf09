// The current process: switching it with 50h, reading it with 51h and 62h,
// and finding its word in the DOS data segment the way a resident program
// probes for it.

#include "dos_fixture.h"

namespace dos_test {
namespace {

// The probe of a resident program's start-up: scan the InDOS flag's segment
// up to the first MCB for words equal to the current PSP, and keep those
// that follow a switch of the PSP with 50h.
std::vector<uint16_t> probe_current_psp_words(dos::Runtime& rt, const pc::Memory& memory) {
    uint16_t segment = rt.indos_address().segment;
    pc::FarPtr lists = rt.list_of_lists();
    uint16_t first_mcb = memory.read16(lists.linear() - 2);
    uint16_t psp = rt.get_psp();
    std::vector<uint16_t> found;
    for (uint32_t offset = 0; found.size() < 2 && pc::linear(segment, 0) + offset < pc::linear(first_mcb, 0); ++offset) {
        uint32_t at = pc::linear(segment, 0) + offset;
        if (memory.read16(at) != psp) continue;
        rt.set_psp(static_cast<uint16_t>(psp + 1));
        if (memory.read16(at) == psp + 1) found.push_back(static_cast<uint16_t>(offset));
        rt.set_psp(psp);
    }
    return found;
}

TEST_F(DosTest, ProbingTheDataSegmentFindsTheOneCurrentPspWord) {
    std::vector<uint16_t> found;
    uint16_t psp = 0, after = 0, seen_by_51h = 0, seen_by_62h = 0, written = 0;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        pc::Memory& memory = p.machine().memory;
        psp = rt.get_psp();
        found = probe_current_psp_words(rt, memory);
        after = rt.get_psp();
        if (found.size() != 1) return 1;
        // A resident program switches DOS's process by writing that word.
        uint32_t word = pc::linear(rt.indos_address().segment, found[0]);
        memory.write16(word, static_cast<uint16_t>(psp + 5));
        pc::Registers in;
        in.ax = 0x5100;
        seen_by_51h = rt.int21(in).bx;
        seen_by_62h = rt.get_psp();
        rt.set_psp(psp);
        written = memory.read16(word);
        return 0;
    });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(after, psp);
    EXPECT_EQ(seen_by_51h, psp + 5);
    EXPECT_EQ(seen_by_62h, psp + 5);
    EXPECT_EQ(written, psp);
}

TEST_F(DosTest, FilesOpenUnderTheSwitchedProcessUseItsHandleTable) {
    // After 50h, handles are those of the process switched to: a handle the
    // program opened is not valid under its parent's PSP.
    uint16_t handle = 0, error_under_parent = 0, error_back = 0xFFFF;
    write_host("DATA.TXT", "x");
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        uint16_t me = rt.get_psp();
        uint16_t parent = p.machine().memory.read16(pc::linear(me, 0x16));
        handle = static_cast<uint16_t>(rt.open("DATA.TXT", dos::Access::kRead).value);
        rt.set_psp(parent);
        error_under_parent = rt.close(handle).error;
        rt.set_psp(me);
        error_back = rt.close(handle).error;
        return 0;
    });
    EXPECT_GE(handle, 5);
    EXPECT_EQ(error_under_parent, dos::error::kInvalidHandle);
    EXPECT_EQ(error_back, 0);
}

TEST_F(DosTest, DtaStartsAtThePspAndFollowsSetDta) {
    pc::FarPtr initial{}, moved{};
    uint16_t psp = 0;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        psp = rt.get_psp();
        initial = rt.get_dta();
        rt.set_dta(p.data(p.near_alloc(0x80)));
        moved = rt.get_dta();
        return 0;
    });
    EXPECT_EQ(initial, (pc::FarPtr{psp, 0x80}));
    EXPECT_NE(moved, initial);
    EXPECT_NE(moved.offset, 0);
}

}  // namespace
}  // namespace dos_test
