#pragma once
// The memory control block chain: every block of conventional memory is
// preceded by a one-paragraph MCB ('M', or 'Z' for the last; owner PSP, 0
// when free; size in paragraphs; the owner's name from DOS 4 on), and the
// next MCB follows the block. All allocation is made from it, first fit, and
// adjacent free blocks are merged when the chain is walked to allocate, as
// DOS does.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "pc/memory.h"

namespace dos {

namespace mcb {
constexpr uint8_t kMiddle = 'M';
constexpr uint8_t kLast = 'Z';
constexpr uint16_t kType = 0;
constexpr uint16_t kOwner = 1;
constexpr uint16_t kSize = 3;
constexpr uint16_t kName = 8;
constexpr uint16_t kNameBytes = 8;
constexpr uint16_t kFree = 0;
}  // namespace mcb

struct ChainResult {
    uint16_t error = 0;
    uint16_t segment = 0;  // the block (its MCB is at segment - 1)
    uint16_t largest = 0;  // on error 8: the most that could be had
};

class MemoryChain {
public:
    explicit MemoryChain(pc::Memory& memory) : memory_(memory) {}

    // One free block from `first_mcb` up to `end` (the first segment past
    // conventional memory).
    void create(uint16_t first_mcb, uint16_t end);
    uint16_t first() const { return first_; }
    uint16_t end() const { return end_; }

    ChainResult allocate(uint16_t paragraphs, uint16_t owner);
    // The largest free block, if it holds at least `minimum` paragraphs.
    ChainResult allocate_largest(uint16_t minimum, uint16_t owner);
    uint16_t free(uint16_t segment);
    ChainResult resize(uint16_t segment, uint16_t paragraphs);

    std::vector<MemoryBlock> blocks() const;  // empty when broken
    bool valid() const { return !blocks().empty(); }
    // The block that starts at `segment`, if the chain has one.
    std::optional<MemoryBlock> block(uint16_t segment) const;

    void set_owner(uint16_t segment, uint16_t owner);
    void set_name(uint16_t segment, const std::string& name);
    std::vector<uint16_t> owned_by(uint16_t owner) const;
    uint16_t largest_free() const;

private:
    MemoryBlock read(uint16_t mcb) const;
    void write(const MemoryBlock& block);
    // Merges runs of free blocks; false when the chain is broken.
    bool merge_free();
    // Cuts the block to `paragraphs`, the rest a new free block after it.
    void split(MemoryBlock& block, uint16_t paragraphs);

    pc::Memory& memory_;
    uint16_t first_ = 0;
    uint16_t end_ = 0;
};

}  // namespace dos
