#pragma once
// The BIOS keyboard buffer as the controller uses it: the fixed ring at
// 0040:001E (pc/key_ring.h). Each routine runs with interrupts disabled and
// restores the interrupt flag, since the keyboard hardware hook changes the
// buffer too.

#include <cstdint>

namespace controller {

struct MachinePart;

// Where key_insert puts the key.
inline constexpr int kInsertAtHead = 0;  // in front of every waiting key
inline constexpr int kInsertAtTail = 1;  // after them, as if typed
// Results of key_insert.
inline constexpr int kKeyInserted = 0;
inline constexpr int kKeyBufferFull = 1;
inline constexpr int kKeyBadPosition = 2;

inline constexpr int kKeyBufferCapacity = 15;

uint16_t key_peek(MachinePart& resident);  // head key word, 0 when empty; it stays
uint16_t key_take(MachinePart& resident);  // head key word, removed; only after key_peek found one
uint16_t key_last(MachinePart& resident);  // the key word stored last, 0 when empty; it stays
int key_insert(MachinePart& resident, int position, uint8_t character, uint8_t scan);
int key_free(MachinePart& resident, int& capacity);  // free slots 0..15; capacity is 15
// Head and tail differ. Unlike key_peek this also sees a key word of 0
// (Ctrl+Break leaves one).
bool key_waiting(MachinePart& resident);

}  // namespace controller
