#include "controller/machine/key_buffer.h"

#include "controller/machine/machine_part.h"
#include "pc/key_ring.h"

namespace controller {

namespace {

// The interrupt flag off for as long as it lives, then as it was.
class InterruptsOff {
public:
    explicit InterruptsOff(MachinePart& resident)
        : hooks_(resident.hooks), was_on_(hooks_.interrupts_enable(false)) {}
    ~InterruptsOff() { hooks_.interrupts_enable(was_on_); }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;

private:
    HookLayer& hooks_;
    bool was_on_;
};

}  // namespace

uint16_t key_peek(MachinePart& resident) {
    InterruptsOff off(resident);
    return pc::key_ring_head(resident.machine.memory).value_or(0);
}

uint16_t key_last(MachinePart& resident) {
    InterruptsOff off(resident);
    return pc::key_ring_last(resident.machine.memory, pc::kFixedKeyRing).value_or(0);
}

uint16_t key_take(MachinePart& resident) {
    InterruptsOff off(resident);
    return pc::key_ring_take(resident.machine.memory, pc::kFixedKeyRing);
}

int key_insert(MachinePart& resident, int position, uint8_t character, uint8_t scan) {
    if (position != kInsertAtHead && position != kInsertAtTail) return kKeyBadPosition;
    const uint16_t key = static_cast<uint16_t>((scan << 8) | character);
    InterruptsOff off(resident);
    pc::Memory& memory = resident.machine.memory;
    const bool stored = position == kInsertAtHead
                            ? pc::key_ring_prepend(memory, pc::kFixedKeyRing, key)
                            : pc::key_ring_append(memory, pc::kFixedKeyRing, key);
    return stored ? kKeyInserted : kKeyBufferFull;
}

int key_free(MachinePart& resident, int& capacity) {
    capacity = kKeyBufferCapacity;
    InterruptsOff off(resident);
    return pc::key_ring_free(resident.machine.memory, pc::kFixedKeyRing);
}

bool key_waiting(MachinePart& resident) {
    InterruptsOff off(resident);
    return pc::key_ring_waiting(resident.machine.memory);
}

}  // namespace controller
