#pragma once
// Copies between far addresses.

#include <cstdint>

#include "pc/memory.h"

namespace controller {

struct MachinePart;

// Copies `count` bytes; overlapping areas come out as the source was.
void far_move(MachinePart& resident, pc::FarPtr source, pc::FarPtr destination, uint16_t count);

}  // namespace controller
