#pragma once
// The keyboard buffer's ring in the BIOS data area: key words in word slots
// between `start` and `end` (offsets in segment 0040), the head at 0040:001A
// the next one to read, the tail at 0040:001C the next one to fill. The ring
// is empty when head and tail meet, full when one more key would make them
// meet: it holds one word less than it has slots. Every user gives it its
// bounds: the BIOS takes them from 0040:0080 and 0040:0082, the speech
// controller keeps to the fixed 001E-003E.

#include <cstdint>
#include <optional>

#include "pc/bios_data.h"
#include "pc/memory.h"

namespace pc {

struct KeyRing {
    uint16_t start = bios::kKeyboardBuffer;
    uint16_t end = bios::kKeyboardBufferEnd;  // one past the last slot
};

// The fixed ring of 16 slots at 0040:001E.
inline constexpr KeyRing kFixedKeyRing{};

// The ring the BIOS keeps, as 0040:0080 and 0040:0082 give it.
KeyRing bios_key_ring(const Memory& memory);

// The slot after `slot` (past the end: the start), and the one before it.
uint16_t key_ring_next(KeyRing ring, uint16_t slot);
uint16_t key_ring_previous(KeyRing ring, uint16_t slot);

// Head and tail differ (which a key word of 0 does too).
bool key_ring_waiting(const Memory& memory);
// Key words waiting, 0 for a ring without a slot.
int key_ring_count(const Memory& memory, KeyRing ring);
// Key words that still fit.
int key_ring_free(const Memory& memory, KeyRing ring);

// The key word at the head, which stays there; nothing when empty.
std::optional<uint16_t> key_ring_head(const Memory& memory);
// The key word stored last (before the tail), which stays there; nothing when empty.
std::optional<uint16_t> key_ring_last(const Memory& memory, KeyRing ring);
// The key word at the head, removed; only once key_ring_waiting said so.
uint16_t key_ring_take(Memory& memory, KeyRing ring);
// At the tail, as if typed, or in front of every waiting key: false when full.
bool key_ring_append(Memory& memory, KeyRing ring, uint16_t key);
bool key_ring_prepend(Memory& memory, KeyRing ring, uint16_t key);

}  // namespace pc
