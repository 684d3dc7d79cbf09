// The memory control block chain through allocate, resize, free, exec and
// exit.

#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::MemoryBlock;

// Matches the segment allocate returns, which is one above the block's MCB. The result is a copy,
// so it outlives the list it came from.
std::optional<MemoryBlock> block_at(const std::vector<MemoryBlock>& chain, uint16_t segment) {
    for (const MemoryBlock& block : chain)
        if (block.segment() == segment) return block;
    return std::nullopt;
}

TEST_F(DosTest, AllocateResizeAndFreeKeepTheChainValid) {
    std::vector<std::string> failures;
    // Failures are collected and checked once after the run. An ASSERT here would not compile,
    // since it returns void and the program must return an exit code.
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures.push_back(what);
    };
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        uint16_t me = rt.get_psp();
        // Sizes are in paragraphs of 16 bytes, and each block costs one more for its MCB: with a
        // at 0x2000, b starts at 0x2101 and c at 0x2302.
        dos::Result a = rt.allocate(0x100), b = rt.allocate(0x200), c = rt.allocate(0x80);
        check(a.ok() && b.ok() && c.ok(), "three allocations");
        // First fit from the bottom: each block right after the one before.
        check(b.value == a.value + 0x100 + 1 && c.value == b.value + 0x200 + 1, "blocks follow each other");
        // The list is a snapshot, so it has to be fetched again after each change to the chain.
        auto chain = dos->memory_blocks();
        for (uint32_t segment : {a.value, b.value, c.value}) {
            auto block = block_at(chain, static_cast<uint16_t>(segment));
            // 'M' says that another block follows; the last one in the chain carries 'Z'.
            check(block && block->owner == me && block->type == 'M', "owned by the program");
        }
        check(block_at(chain, static_cast<uint16_t>(a.value))->paragraphs == 0x100, "size of a");

        // Shrinking b leaves a free block in the gap; growing takes it back.
        check(rt.resize(static_cast<uint16_t>(b.value), 0x100).ok(), "shrink b");
        chain = dos->memory_blocks();
        // Shrinking gives up 0x100 paragraphs. The first becomes the gap's own MCB, which leaves
        // 0xFF free.
        auto gap = block_at(chain, static_cast<uint16_t>(b.value + 0x100 + 1));
        check(dos->chain_valid() && gap && gap->owner == 0 && gap->paragraphs == 0xFF, "free gap after b");
        // The missing 0x100 paragraphs are exactly the gap's 0xFF plus its MCB, so b ends right
        // below c again.
        check(rt.resize(static_cast<uint16_t>(b.value), 0x200).ok(), "grow b back");
        check(block_at(dos->memory_blocks(), static_cast<uint16_t>(c.value)).has_value(), "c untouched");

        // Freeing a and asking for less gives a's place back, first fit.
        check(rt.free(static_cast<uint16_t>(a.value)).ok(), "free a");
        // 0x80 paragraphs fit in the 0x100 that a left, and no lower free block may be taken
        // first.
        dos::Result d = rt.allocate(0x80);
        check(d.ok() && d.value == a.value, "first fit reuses a");
        check(dos->chain_valid(), "valid after reuse");

        // Growing c past everything fails with the most it could have.
        uint16_t after_c = 0;
        // Growing c also swallows the MCB of each free block above it, hence the + 1. One free
        // block of 0x5000 paragraphs would make the limit 0x80 + 0x5001 = 0x5081. Free space below
        // c does not count, because a block grows only upwards.
        for (const MemoryBlock& block : dos->memory_blocks())
            if (block.segment() > c.value && block.owner == 0) after_c = static_cast<uint16_t>(after_c + block.paragraphs + 1);
        dos::Result huge = rt.resize(static_cast<uint16_t>(c.value), 0xFFFF);
        check(huge.error == dos::error::kInsufficientMemory, "grow too far: error 8");
        check(huge.value == 0x80u + after_c, "error 8 reports the largest possible size");
        // The reported size is only an offer: the failed call must leave c as it was.
        check(block_at(dos->memory_blocks(), static_cast<uint16_t>(c.value))->paragraphs == 0x80, "c unchanged");

        dos::Result too_big = rt.allocate(0xFFFF);
        check(too_big.error == dos::error::kInsufficientMemory, "allocate too much: error 8");
        // Here the MCB is not added: the free block keeps it when allocated, so its paragraphs are
        // exactly what a second request could get.
        uint16_t largest = 0;
        for (const MemoryBlock& block : dos->memory_blocks())
            if (block.owner == 0) largest = std::max(largest, block.paragraphs);
        check(too_big.value == largest, "error 8 reports the largest free block");
        // The paragraph below b + 1 is b's first data paragraph, not an MCB.
        check(rt.free(static_cast<uint16_t>(b.value + 1)).error == dos::error::kInvalidBlock, "free inside a block: 9");
        check(rt.resize(0x1234, 1).error == dos::error::kInvalidBlock, "resize a non-block: 9");
        check(dos->chain_valid(), "valid at the end");
        return 0;
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST_F(DosTest, ExitFreesEveryBlockTheProgramOwned) {
    uint16_t me = 0;
    std::vector<MemoryBlock> before;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        me = rt.get_psp();
        // Taken before the two allocations, so the count at the end rests on the blocks that
        // loading the program made.
        before = dos->memory_blocks();
        // Neither block is freed by the program; exit has to do it.
        rt.allocate(0x40);
        rt.allocate(0x1000);
        return 0;
    });
    ASSERT_NE(me, 0);
    // Boot has returned: the shell is gone too. Nothing is owned by anyone.
    std::vector<MemoryBlock> after = dos->memory_blocks();
    ASSERT_FALSE(after.empty());
    for (const MemoryBlock& block : after) EXPECT_EQ(block.owner, 0) << "block at " << block.segment();
    // The program's own PSP block and environment were in the chain.
    EXPECT_GE(std::count_if(before.begin(), before.end(), [&](const MemoryBlock& b) { return b.owner == me; }), 2);
}

TEST_F(DosTest, ABrokenChainIsReportedAsDestroyed) {
    uint16_t allocate_error = 0, free_error = 0;
    run([&](dos::Process& p) {
        dos::Runtime rt(p);
        dos::Result block = rt.allocate(0x10);
        // The MCB is the paragraph just below the block, and its first byte is the type.
        uint32_t mcb = pc::linear(static_cast<uint16_t>(block.value - 1), 0);
        uint8_t saved = p.machine().memory.read8(mcb);
        // Neither 'M' nor 'Z', so a walk of the chain cannot go past this block.
        p.machine().memory.write8(mcb, 'X');
        allocate_error = rt.allocate(0x10).error;
        free_error = rt.free(static_cast<uint16_t>(block.value)).error;
        // Exit walks the same chain to free the program's memory, so the type must be back before
        // the return.
        p.machine().memory.write8(mcb, saved);
        return 0;
    });
    EXPECT_EQ(allocate_error, dos::error::kChainDestroyed);
    EXPECT_EQ(free_error, dos::error::kChainDestroyed);
}

}  // namespace
}  // namespace dos_test
