#pragma once
// What loading a configuration asks of the macros, which keep a key index
// derived from the records a file brings: the index is emptied before the
// records are read, and each loaded record is registered again.
// The macros (keyboard/macros.cpp) define both.

#include <cstdint>

namespace controller {

struct Resident;

// Before the records are replaced: a macro playing ends, and its quiet
// section with it (its quiet off would never come from the new table, and
// every key typed would be refused); a recording ends unsaved.
void macro_activity_end(Resident& resident);
// The macro key index emptied, before the records are read.
void macro_index_clear(Resident& resident);
// Registers the 58-byte record under its key: a key not in the index takes
// the next free slot and counts as one more macro; a known key reuses its
// slot. The record is copied into the slot (it may be that slot already).
// The caller makes sure the table is not full.
void macro_store(Resident& resident, const uint8_t* record);

}  // namespace controller
