/*
 * Works on a ring whose head, tail and words all live in the machine's memory. Nothing is cached
 * between calls, so changes that a program makes to the pointers itself are seen by the next call.
 * Adding a key goes through the same next and previous steps as reading one, which keeps the
 * wrap-around in one place.
 */
#include "pc/key_ring.h"

namespace pc {

namespace {

uint16_t head(const Memory& memory) {
    return bios::read16(memory, bios::kKeyboardHead);
}
uint16_t tail(const Memory& memory) {
    return bios::read16(memory, bios::kKeyboardTail);
}

}  // namespace

KeyRing bios_key_ring(const Memory& memory) {
    return {bios::read16(memory, bios::kKeyboardStart), bios::read16(memory, bios::kKeyboardEnd)};
}

// In the fixed ring 003C is followed by 001E, as 003E is already the end.
uint16_t key_ring_next(KeyRing ring, uint16_t slot) {
    slot = static_cast<uint16_t>(slot + 2);
    return slot >= ring.end ? ring.start : slot;
}

uint16_t key_ring_previous(KeyRing ring, uint16_t slot) {
    return slot <= ring.start ? static_cast<uint16_t>(ring.end - 2)
                              : static_cast<uint16_t>(slot - 2);
}

bool key_ring_waiting(const Memory& memory) {
    return head(memory) != tail(memory);
}

// A wrapped ring makes the difference negative, hence the added size: head 003A and tail 0020 in
// 32 bytes give -26, then 6, so 3 keys.
int key_ring_count(const Memory& memory, KeyRing ring) {
    const int size = ring.end - ring.start;
    // Also keeps the remainder below from dividing by zero.
    if (size <= 0) return 0;
    return ((tail(memory) - head(memory)) % size + size) % size / 2;
}

// One slot stays unused, so the empty fixed ring has room for 15.
int key_ring_free(const Memory& memory, KeyRing ring) {
    const int slots = (ring.end - ring.start) / 2;
    return slots <= 0 ? 0 : slots - 1 - key_ring_count(memory, ring);
}

std::optional<uint16_t> key_ring_head(const Memory& memory) {
    if (!key_ring_waiting(memory)) return std::nullopt;
    return bios::read16(memory, head(memory));
}

std::optional<uint16_t> key_ring_last(const Memory& memory, KeyRing ring) {
    if (!key_ring_waiting(memory)) return std::nullopt;
    return bios::read16(memory, key_ring_previous(ring, tail(memory)));
}

// Does not test for an empty ring: the head would step past the tail and the ring would count as
// full.
uint16_t key_ring_take(Memory& memory, KeyRing ring) {
    const uint16_t slot = head(memory);
    const uint16_t key = bios::read16(memory, slot);
    bios::write16(memory, bios::kKeyboardHead, key_ring_next(ring, slot));
    return key;
}

bool key_ring_append(Memory& memory, KeyRing ring, uint16_t key) {
    const uint16_t slot = tail(memory);
    const uint16_t next = key_ring_next(ring, slot);
    // Tested before anything is written, so a full ring is left untouched.
    if (next == head(memory)) return false;
    bios::write16(memory, slot, key);
    bios::write16(memory, bios::kKeyboardTail, next);
    return true;
}

// Mirrors key_ring_append at the other end: the head moves back one slot, and the ring is full if
// that slot is the tail's.
bool key_ring_prepend(Memory& memory, KeyRing ring, uint16_t key) {
    const uint16_t slot = key_ring_previous(ring, head(memory));
    if (slot == tail(memory)) return false;
    bios::write16(memory, slot, key);
    bios::write16(memory, bios::kKeyboardHead, slot);
    return true;
}

}  // namespace pc
