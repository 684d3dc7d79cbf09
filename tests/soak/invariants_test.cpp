/*
 * Exercises the checks against a PC memory filled by hand, and the ledger with a few key words, in
 * good states and in broken ones. An empty Problem means success, so EXPECT_FALSE on a result
 * asserts that all is well. Several cases also look for words of the message, so a new wording in
 * the checks can fail them.
 */
#include "tests/soak/invariants.h"

#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "shared/hook_block.h"

namespace soak {
namespace {

namespace bios = pc::bios;

TEST(KeyboardBufferCheck, AcceptsEverySlotAndRefusesOddOrOutsidePointers) {
    struct Case {
        uint16_t head, tail;
        bool good;
    };
    const Case cases[] = {
        {0x1E, 0x1E, true}, {0x1E, 0x3C, true}, {0x3C, 0x20, true},
        {0x1F, 0x1E, false},  // odd head
        {0x1E, 0x25, false},  // odd tail
        {0x3E, 0x1E, false},  // one past the last slot
        {0x1C, 0x1E, false},  // below the buffer
        {0x1E, 0x80, false},
    };
    for (const Case& c : cases) {
        pc::Memory memory;
        bios::write16(memory, bios::kKeyboardHead, c.head);
        bios::write16(memory, bios::kKeyboardTail, c.tail);
        Problem problem = check_keyboard_buffer(memory);
        EXPECT_EQ(!problem, c.good) << std::hex << c.head << " " << c.tail << ": "
                                    << problem.value_or("");
    }
}

// A chain of three blocks over 640 KB: DOS's, a program's, the free rest.
class ChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        bios::write16(memory, 0x13, 640);
        put(kFirst, 'M', 8, 0x0100);
        put(kFirst + 0x101, 'M', 0x0A00, 0x0200);
        // The size that makes the last block end exactly at A000H: its header is at 0C02H, so
        // A000H - 0C02H - 1 = 93FDH paragraphs.
        put(kFirst + 0x302, 'Z', 0, static_cast<uint16_t>(0xA000 - (kFirst + 0x302) - 1));
    }
    // Writes the header fields at the offsets walk_memory_chain() reads: type at 0, owner at 1,
    // size at 3. The contents of a block stay unwritten, as the walk skips them.
    void put(uint32_t mcb, uint8_t type, uint16_t owner, uint16_t paragraphs) {
        memory.write8(mcb << 4, type);
        memory.write16((mcb << 4) + 1, owner);
        memory.write16((mcb << 4) + 3, paragraphs);
    }
    static constexpr uint16_t kFirst = 0x0900;
    pc::Memory memory;
};

TEST_F(ChainTest, AWholeChainIsWalkedToTheTopOfMemory) {
    ChainWalk walk = walk_memory_chain(memory, kFirst);
    ASSERT_FALSE(walk.problem) << *walk.problem;
    ASSERT_EQ(walk.blocks.size(), 3u);
    EXPECT_EQ(walk.blocks[1], (ChainBlock{kFirst + 0x101, 'M', 0x0A00, 0x0200}));
}

TEST_F(ChainTest, ABadTypeByteOrAWrongEndBreaksTheChain) {
    memory.write8((kFirst + 0x101) << 4, 'X');
    ChainWalk bad_type = walk_memory_chain(memory, kFirst);
    ASSERT_TRUE(bad_type.problem);
    EXPECT_NE(bad_type.problem->find("type byte 58H"), std::string::npos) << *bad_type.problem;

    // Rewrites all three headers, which undoes the X above; otherwise the walk would stop at the
    // second block again.
    SetUp();
    put(kFirst + 0x302, 'Z', 0, 0x10);  // ends far below 640 KB
    ChainWalk short_end = walk_memory_chain(memory, kFirst);
    ASSERT_TRUE(short_end.problem);
    EXPECT_NE(short_end.problem->find("not at the top of memory A000H"), std::string::npos)
        << *short_end.problem;

    SetUp();
    // The same size as in SetUp(), so the block still ends right at the top of memory. Only the
    // type differs, and the walk leaves its loop without having met a Z.
    put(kFirst + 0x302, 'M', 0, static_cast<uint16_t>(0xA000 - (kFirst + 0x302) - 1));
    EXPECT_TRUE(walk_memory_chain(memory, kFirst).problem) << "no last block";
}

TEST(HookLevelCheck, NamesTheHookWhoseLevelIsNotTheExpectedOne) {
    pc::Memory memory;
    const pc::FarPtr first{0x2000, 0x0100}, second{0x2000, 0x0200};
    shared::HookBlock block{};
    block.level = 0;
    shared::write_hook_block(memory, first, block);
    block.level = 2;
    shared::write_hook_block(memory, second, block);
    EXPECT_FALSE(check_hook_levels(memory, {{"INT 09h", first, 0}, {"INT 16h", second, 2}}));
    Problem problem = check_hook_levels(memory, {{"INT 09h", first, 0}, {"INT 16h", second, 1}});
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "the INT 16h hook's nesting level is 2, not 1");
}

TEST(KeyLedger, KeysMustArriveOnceEachAndInOrder) {
    KeyLedger ledger;
    // A key word holds the scan code in the high byte and the character in the low one: 1E61H is
    // a, 3062H is b.
    ledger.handed_on(0x1E61);
    ledger.handed_on(0x3062);
    EXPECT_FALSE(ledger.received(0x1E61));
    EXPECT_TRUE(ledger.all_received()) << "b is still on its way";
    EXPECT_FALSE(ledger.received(0x3062));
    EXPECT_FALSE(ledger.all_received());
    EXPECT_EQ(ledger.delivered(), 2u);

    // A key nobody handed on, a key out of order, a key lost.
    Problem phantom = ledger.received(0x1C0D);
    ASSERT_TRUE(phantom);
    EXPECT_NE(phantom->find("had not handed on"), std::string::npos);

    // The queue is empty again here, as the phantom key was refused without being stored.
    ledger.handed_on(0x1E61);
    ledger.handed_on(0x3062);
    Problem swapped = ledger.received(0x3062);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(*swapped, "the application received 3062H where the controller had handed on 1E61H");

    // A new ledger, because the first still holds 3062H: the mismatch took only 1E61H off its
    // queue.
    KeyLedger lost;
    lost.handed_on(0x1E61);
    Problem missing = lost.all_received();
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("1E61H"), std::string::npos);
}

}  // namespace
}  // namespace soak
