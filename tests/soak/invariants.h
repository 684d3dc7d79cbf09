#pragma once
// What the keyboard soak holds the machine to at its idle points, each a
// check that reads the PC's memory as another program would and says what
// is wrong, or nothing. The key ledger follows the keys the controller
// handed on from the BIOS and those the application then received.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/memory.h"

namespace soak {

using Problem = std::optional<std::string>;

// Head and tail of the BIOS keyboard buffer: even, and on one of its
// sixteen slots (0040:001E to 0040:003C).
Problem check_keyboard_buffer(const pc::Memory& memory);

// One memory control block as the chain holds it.
struct ChainBlock {
    uint16_t mcb = 0;
    uint8_t type = 0;
    uint16_t owner = 0;
    uint16_t paragraphs = 0;
    friend bool operator==(const ChainBlock&, const ChainBlock&) = default;
};
std::string describe(const std::vector<ChainBlock>& chain);

// The chain from `first_mcb`: 'M' blocks, each right after the one before,
// up to a 'Z' that ends where conventional memory ends (the BIOS's memory
// size at 0040:0013). The blocks, or what breaks the chain.
struct ChainWalk {
    std::vector<ChainBlock> blocks;
    Problem problem;
};
ChainWalk walk_memory_chain(const pc::Memory& memory, uint16_t first_mcb);

// The nesting level a hook block holds, against the one it should hold.
struct HookLevel {
    std::string_view name;
    pc::FarPtr block;
    uint16_t expected = 0;
};
Problem check_hook_levels(const pc::Memory& memory, const std::vector<HookLevel>& hooks);

// The keys the controller handed on, in order, against those the
// application received: each received key must be the oldest one handed
// on and not yet received.
class KeyLedger {
public:
    void handed_on(pc::KeyWord key);
    Problem received(pc::KeyWord key);
    // Handed on and not yet received.
    size_t pending() const { return pending_.size(); }
    // Problem when some are still pending.
    Problem all_received() const;
    uint64_t delivered() const { return delivered_; }

private:
    std::deque<pc::KeyWord> pending_;
    uint64_t delivered_ = 0;
};

std::string key_text(pc::KeyWord key);

}  // namespace soak
