/*
 * Keeps the DOS memory chain inside emulated memory and serves the INT 21h memory functions from
 * it. The object stores just the chain's first and end segments; block data is read from the
 * headers on each walk, so a change made there by emulated code is seen. A broken chain reads as
 * an empty list, which allocate, free and resize turn into an error code. The Kernel functions
 * move registers in and out and drop the native routines that lie in memory given back.
 */
#include "dos/memory_chain.h"

#include <algorithm>

#include "dos/errors.h"
#include "dos/kernel.h"

namespace dos {

namespace {
uint32_t at(uint16_t mcb_segment, uint16_t field) { return pc::linear(mcb_segment, field); }
}  // namespace

void MemoryChain::create(uint16_t first_mcb, uint16_t end) {
    first_ = first_mcb;
    end_ = end;
    // Clears the whole header first, because write() leaves the name and the unused bytes as they
    // are.
    memory_.fill(pc::linear(first_mcb, 0), 16, 0);
    // The header takes one paragraph itself: from 0x0100 to 0xA000 the free block holds 0x9EFF
    // paragraphs.
    write({first_mcb, mcb::kLast, mcb::kFree, static_cast<uint16_t>(end - first_mcb - 1), ""});
}

// Does not check the type byte, so a caller must test it before it relies on the size.
MemoryBlock MemoryChain::read(uint16_t mcb_segment) const {
    MemoryBlock block;
    block.mcb = mcb_segment;
    block.type = memory_.read8(at(mcb_segment, mcb::kType));
    block.owner = memory_.read16(at(mcb_segment, mcb::kOwner));
    block.paragraphs = memory_.read16(at(mcb_segment, mcb::kSize));
    for (uint16_t i = 0; i < mcb::kNameBytes; ++i) {
        uint8_t c = memory_.read8(at(mcb_segment, static_cast<uint16_t>(mcb::kName + i)));
        // A name of the full eight characters has no NUL; the loop bound ends it.
        if (c == 0) break;
        block.name.push_back(static_cast<char>(c));
    }
    return block;
}

// Leaves block.name out, so writing a block back keeps the name in memory; set_name() changes
// that.
void MemoryChain::write(const MemoryBlock& block) {
    memory_.write8(at(block.mcb, mcb::kType), block.type);
    memory_.write16(at(block.mcb, mcb::kOwner), block.owner);
    memory_.write16(at(block.mcb, mcb::kSize), block.paragraphs);
}

std::vector<MemoryBlock> MemoryChain::blocks() const {
    std::vector<MemoryBlock> chain;
    // Held in 32 bits so that a damaged size runs past end_ and stops the walk instead of wrapping
    // to a low segment.
    uint32_t segment = first_;
    while (segment < end_) {
        MemoryBlock block = read(static_cast<uint16_t>(segment));
        if (block.type != mcb::kMiddle && block.type != mcb::kLast) return {};
        chain.push_back(block);
        // The extra paragraph is the header, so the walk advances even over a block of size zero.
        segment += uint32_t{block.paragraphs} + 1;
        // A 'Z' block must finish exactly at end_; short of it or beyond it, the chain counts as
        // broken.
        if (block.type == mcb::kLast) return segment == end_ ? chain : std::vector<MemoryBlock>{};
    }
    return {};
}

// Gives nothing both for an unknown segment and for a broken chain.
std::optional<MemoryBlock> MemoryChain::block(uint16_t segment) const {
    for (const MemoryBlock& b : blocks())
        if (b.segment() == segment) return b;
    return std::nullopt;
}

bool MemoryChain::merge_free() {
    uint16_t segment = first_;
    for (;;) {
        MemoryBlock block = read(segment);
        if (block.type != mcb::kMiddle && block.type != mcb::kLast) return false;
        if (block.type == mcb::kLast) return uint32_t{segment} + block.paragraphs + 1 == end_;
        uint32_t next_segment = uint32_t{segment} + block.paragraphs + 1;
        if (next_segment >= end_) return false;
        MemoryBlock next = read(static_cast<uint16_t>(next_segment));
        if (next.type != mcb::kMiddle && next.type != mcb::kLast) return false;
        if (block.owner == mcb::kFree && next.owner == mcb::kFree) {
            // The absorbed header becomes usable memory too: free blocks of 10 and 5 paragraphs
            // make one of 16.
            block.paragraphs = static_cast<uint16_t>(block.paragraphs + next.paragraphs + 1);
            // If the absorbed block was the last, its 'Z' has to move to the merged one.
            block.type = next.type;
            write(block);
            continue;  // the merged block may meet another free one
        }
        segment = static_cast<uint16_t>(next_segment);
    }
}

void MemoryChain::split(MemoryBlock& block, uint16_t paragraphs) {
    // With an exact fit there is nothing to cut. One paragraph to spare still makes a rest block,
    // a header with size zero.
    if (paragraphs >= block.paragraphs) return;
    MemoryBlock rest;
    // Cutting a block of 0x20 paragraphs with its MCB at 0x1000 to 8 puts the rest's MCB at 0x1009
    // with 0x17 paragraphs.
    rest.mcb = static_cast<uint16_t>(block.mcb + paragraphs + 1);
    rest.type = block.type;
    rest.owner = mcb::kFree;
    rest.paragraphs = static_cast<uint16_t>(block.paragraphs - paragraphs - 1);
    memory_.fill(pc::linear(rest.mcb, 0), 16, 0);
    write(rest);
    // Set after the rest has taken over the old type, or the chain would lose its 'Z'.
    block.type = mcb::kMiddle;
    block.paragraphs = paragraphs;
    write(block);
}

ChainResult MemoryChain::allocate(uint16_t paragraphs, uint16_t owner) {
    if (!merge_free()) return {error::kChainDestroyed};
    uint16_t largest = 0;
    // Iterates by copy because split() changes the block; the list is stale after that, but the
    // function returns at once.
    for (MemoryBlock block : blocks()) {
        if (block.owner != mcb::kFree) continue;
        if (block.paragraphs >= paragraphs) {
            split(block, paragraphs);
            block.owner = owner;
            write(block);
            set_name(block.segment(), "");
            return {error::kNone, block.segment()};
        }
        // Reached just for blocks that are too small, so a request for 0xFFFF paragraphs fails and
        // reports the largest free block.
        largest = std::max(largest, block.paragraphs);
    }
    return {error::kInsufficientMemory, 0, largest};
}

ChainResult MemoryChain::allocate_largest(uint16_t minimum, uint16_t owner) {
    if (!merge_free()) return {error::kChainDestroyed};
    std::optional<MemoryBlock> best;
    // The strict comparison keeps the lowest block among equals. The winner is handed out whole,
    // without a split.
    for (const MemoryBlock& block : blocks())
        if (block.owner == mcb::kFree && (!best || block.paragraphs > best->paragraphs)) best = block;
    if (!best || best->paragraphs < minimum)
        return {error::kInsufficientMemory, 0, best ? best->paragraphs : uint16_t{0}};
    best->owner = owner;
    write(*best);
    set_name(best->segment(), "");
    return {error::kNone, best->segment()};
}

// Clears the owner and leaves neighbours unmerged until the next allocation or resize. Freeing a
// free block succeeds.
uint16_t MemoryChain::free(uint16_t segment) {
    std::vector<MemoryBlock> chain = blocks();
    if (chain.empty()) return error::kChainDestroyed;
    auto it = std::find_if(chain.begin(), chain.end(), [&](const MemoryBlock& b) { return b.segment() == segment; });
    if (it == chain.end()) return error::kInvalidBlock;
    it->owner = mcb::kFree;
    write(*it);
    return error::kNone;
}

ChainResult MemoryChain::resize(uint16_t segment, uint16_t paragraphs) {
    std::vector<MemoryBlock> chain = blocks();
    if (chain.empty()) return {error::kChainDestroyed};
    auto it = std::find_if(chain.begin(), chain.end(), [&](const MemoryBlock& b) { return b.segment() == segment; });
    if (it == chain.end()) return {error::kInvalidBlock};
    MemoryBlock block = *it;
    // Room to grow: the block and the free blocks right after it.
    uint32_t available = block.paragraphs;
    // Remembers the final free block of the run, whose type the grown block must take over.
    MemoryBlock last = block;
    for (auto next = it + 1; next != chain.end() && next->owner == mcb::kFree; ++next) {
        available += uint32_t{next->paragraphs} + 1;
        last = *next;
    }
    if (paragraphs > available)
        return {error::kInsufficientMemory, 0, static_cast<uint16_t>(std::min<uint32_t>(available, 0xFFFF))};
    // Growing takes the whole free run, then split() returns the surplus. With 0x10 paragraphs and
    // 0x20 free behind, 0x31 are available; asking for 0x18 leaves a free block of 0x18.
    if (paragraphs > block.paragraphs) {
        block.paragraphs = static_cast<uint16_t>(available);
        block.type = last.type;
        write(block);
    }
    split(block, paragraphs);
    // After a shrink the cut-off rest may lie directly before another free block.
    merge_free();
    return {error::kNone, segment};
}

// The segment must be the start of a block: the header is taken from the paragraph below without a
// walk of the chain.
void MemoryChain::set_owner(uint16_t segment, uint16_t owner) {
    memory_.write16(at(static_cast<uint16_t>(segment - 1), mcb::kOwner), owner);
}

void MemoryChain::set_name(uint16_t segment, const std::string& name) {
    uint16_t mcb_segment = static_cast<uint16_t>(segment - 1);
    for (uint16_t i = 0; i < mcb::kNameBytes; ++i) {
        // Short names are padded with NULs, which wipes a longer earlier name; long ones are cut
        // to eight.
        uint8_t c = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
        memory_.write8(at(mcb_segment, static_cast<uint16_t>(mcb::kName + i)), c);
    }
}

std::vector<uint16_t> MemoryChain::owned_by(uint16_t owner) const {
    std::vector<uint16_t> segments;
    for (const MemoryBlock& block : blocks())
        if (block.owner == owner) segments.push_back(block.segment());
    return segments;
}

// Does not merge first, so adjacent free blocks count separately here.
uint16_t MemoryChain::largest_free() const {
    uint16_t largest = 0;
    for (const MemoryBlock& block : blocks())
        if (block.owner == mcb::kFree) largest = std::max(largest, block.paragraphs);
    return largest;
}

// ---- INT 21h: memory functions ----

uint16_t Kernel::free_block(uint16_t segment) {
    std::optional<MemoryBlock> block = chain_.block(segment);
    uint16_t result = chain_.free(segment);
    if (result != error::kNone) return result;
    if (block)
        machine_.natives.remove_range(pc::linear(segment, 0), pc::linear(segment, 0) + uint32_t{block->paragraphs} * 16 - 1);
    for (LoadedProgram& resident : residents_)
        if (resident.psp == segment) resident.released = true;
    return result;
}

ChainResult Kernel::resize_block(uint16_t segment, uint16_t paragraphs) {
    // The old size must be read before the resize, since it marks where the released tail ends.
    std::optional<MemoryBlock> before = chain_.block(segment);
    ChainResult result = chain_.resize(segment, paragraphs);
    if (result.error == error::kNone && before && paragraphs < before->paragraphs)
        machine_.natives.remove_range(pc::linear(segment, 0) + uint32_t{paragraphs} * 16,
                                      pc::linear(segment, 0) + uint32_t{before->paragraphs} * 16 - 1);
    return result;
}

void Kernel::fn_allocate(Call& call) {
    ChainResult result = chain_.allocate(call.in.bx, current_psp());
    if (result.error != error::kNone) {
        call.fail(result.error);
        // BX carries the largest free size; with a destroyed chain it is 0.
        call.out.bx = result.largest;
        return;
    }
    call.out.ax = result.segment;
}

void Kernel::fn_free(Call& call) {
    uint16_t result = free_block(call.in.es);
    if (result != error::kNone) call.fail(result);
}

void Kernel::fn_resize(Call& call) {
    ChainResult result = resize_block(call.in.es, call.in.bx);
    if (result.error != error::kNone) {
        call.fail(result.error);
        call.out.bx = result.largest;
    }
}

void Kernel::fn_strategy(Call& call) {
    // Only first fit; asking for it (or any other) is accepted.
    if (call.in.al() == 0x00) call.out.ax = 0;
    else if (call.in.al() != 0x01) call.fail(error::kInvalidFunction);
}

}  // namespace dos
