// The keyboard buffer's ring, with the fixed bounds and with bounds of the
// BIOS's own: filling, wrapping at both ends, the last key, and the counts.

#include "pc/key_ring.h"

#include <gtest/gtest.h>

#include <memory>

namespace pc {
namespace {

// A ring in the BIOS data area of a PC memory of its own. Head and tail get the same value, which
// is how the buffer says it is empty, so a test chooses the slot it starts from and not only the
// bounds.
struct Ring {
    std::unique_ptr<Memory> memory = std::make_unique<Memory>();
    KeyRing bounds;

    explicit Ring(KeyRing ring, uint16_t head_and_tail) : bounds(ring) {
        bios::write16(*memory, bios::kKeyboardStart, ring.start);
        bios::write16(*memory, bios::kKeyboardEnd, ring.end);
        bios::write16(*memory, bios::kKeyboardHead, head_and_tail);
        bios::write16(*memory, bios::kKeyboardTail, head_and_tail);
    }
    uint16_t head() const { return bios::read16(*memory, bios::kKeyboardHead); }
    uint16_t tail() const { return bios::read16(*memory, bios::kKeyboardTail); }
};

// One slot stays unused, because a full ring with head equal to tail would look empty. The shorter
// ring runs from 0x1E up to 0x2E, 16 bytes or 8 words, so it takes 7 keys.
TEST(KeyRing, FillsToOneWordLessThanItsSlotsWrappingAtTheEnd) {
    struct Case {
        KeyRing ring;
        uint16_t first;  // head and tail at the start
        int slots;
    };
    const Case cases[] = {
        {kFixedKeyRing, bios::kKeyboardBuffer, 16},
        {kFixedKeyRing, 0x3C, 16},       // the last slot: the next append wraps
        {KeyRing{0x1E, 0x2E}, 0x2A, 8},  // a shorter ring of the BIOS's own
    };
    for (const Case& c : cases) {
        Ring ring(c.ring, c.first);
        EXPECT_FALSE(key_ring_waiting(*ring.memory));
        EXPECT_EQ(key_ring_free(*ring.memory, c.ring), c.slots - 1);
        for (int n = 0; n < c.slots - 1; ++n)
            ASSERT_TRUE(key_ring_append(*ring.memory, c.ring, static_cast<uint16_t>(0x100 + n)));
        // Neither end may take a key now. The loop below then reads back the first keys in order,
        // which shows that the refused 0x999 overwrote nothing.
        EXPECT_FALSE(key_ring_append(*ring.memory, c.ring, 0x999)) << "full";
        EXPECT_FALSE(key_ring_prepend(*ring.memory, c.ring, 0x999)) << "full";
        EXPECT_EQ(key_ring_count(*ring.memory, c.ring), c.slots - 1);
        EXPECT_EQ(key_ring_free(*ring.memory, c.ring), 0);
        // With 16 slots the 15 keys are 0x100 to 0x10E, and 0x100 + 16 - 2 is that last one.
        EXPECT_EQ(key_ring_last(*ring.memory, c.ring), 0x100 + c.slots - 2);
        for (int n = 0; n < c.slots - 1; ++n) {
            ASSERT_EQ(key_ring_head(*ring.memory), 0x100 + n);
            // The end bound is exclusive: a head that reaches it must already have wrapped to the
            // start.
            EXPECT_GE(ring.head(), c.ring.start);
            EXPECT_LT(ring.head(), c.ring.end);
            EXPECT_EQ(key_ring_take(*ring.memory, c.ring), 0x100 + n);
        }
        EXPECT_EQ(key_ring_head(*ring.memory), std::nullopt);
        EXPECT_EQ(key_ring_last(*ring.memory, c.ring), std::nullopt);
    }
}

TEST(KeyRing, APrependedKeyComesFirstAndWrapsBeforeTheStart) {
    Ring ring(kFixedKeyRing, bios::kKeyboardBuffer);
    ASSERT_TRUE(key_ring_append(*ring.memory, kFixedKeyRing, 0x1E61));
    ASSERT_TRUE(key_ring_prepend(*ring.memory, kFixedKeyRing, 0x30FF));
    EXPECT_EQ(ring.head(), 0x3C) << "the slot before the first is the last";
    EXPECT_EQ(key_ring_count(*ring.memory, kFixedKeyRing), 2);
    EXPECT_EQ(key_ring_take(*ring.memory, kFixedKeyRing), 0x30FF);
    // Taking the key at 0x3C moves the head over the end, back to the first slot.
    EXPECT_EQ(ring.head(), bios::kKeyboardBuffer);
    EXPECT_EQ(key_ring_last(*ring.memory, kFixedKeyRing), 0x1E61);
}

TEST(KeyRing, TheBiosBoundsComeFromItsDataArea) {
    Ring ring(KeyRing{0x40, 0x60}, 0x40);
    const KeyRing bounds = bios_key_ring(*ring.memory);
    EXPECT_EQ(bounds.start, 0x40);
    EXPECT_EQ(bounds.end, 0x60);
    // With the end on the start there are zero slots, and the free count must stop at 0 where
    // slots minus one would give -1.
    bios::write16(*ring.memory, bios::kKeyboardEnd, 0x40);
    EXPECT_EQ(key_ring_count(*ring.memory, bios_key_ring(*ring.memory)), 0) << "no slot at all";
    EXPECT_EQ(key_ring_free(*ring.memory, bios_key_ring(*ring.memory)), 0);
}

}  // namespace
}  // namespace pc
