/*
 * Turns raw BIOS and DOS memory into readable findings: a check gives an empty Problem when the
 * state holds, or a sentence with the offending values. The memory checks read through a const
 * reference and keep nothing between calls. The ledger is the part with state, a first-in
 * first-out queue: handed_on() appends, received() takes from the front and compares, and
 * all_received() reports what is left.
 */
#include "tests/soak/invariants.h"

#include <cstdio>

#include "pc/bios_data.h"
#include "shared/hook_block.h"

namespace soak {

namespace bios = pc::bios;

namespace {

constexpr uint16_t kFirstSlot = bios::kKeyboardBuffer;
// The buffer's end is the offset just past its last two-byte slot, so the highest valid pointer is
// two below it: 3EH - 2 = 3CH.
constexpr uint16_t kLastSlot = bios::kKeyboardBufferEnd - 2;
constexpr uint16_t kMemorySizeKb = 0x13;
constexpr uint16_t kParagraphsPerKb = 64;

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*XH", digits, value);
    return text;
}

Problem check_pointer(std::string_view name, uint16_t value) {
    if (value % 2 == 0 && value >= kFirstSlot && value <= kLastSlot) return std::nullopt;
    return "the keyboard buffer's " + std::string(name) + " pointer is " + hex(value, 4) +
           ", not an even offset from " + hex(kFirstSlot, 2) + " to " + hex(kLastSlot, 2);
}

}  // namespace

Problem check_keyboard_buffer(const pc::Memory& memory) {
    if (Problem head = check_pointer("head", bios::read16(memory, bios::kKeyboardHead))) return head;
    return check_pointer("tail", bios::read16(memory, bios::kKeyboardTail));
}

std::string describe(const std::vector<ChainBlock>& chain) {
    std::string text;
    for (const ChainBlock& block : chain) {
        if (!text.empty()) text += ' ';
        text += std::string(1, static_cast<char>(block.type)) + "@" + hex(block.mcb, 4) +
                " owner " + hex(block.owner, 4) + " size " + hex(block.paragraphs, 4);
    }
    return text;
}

// Segments are held in 32 bits because a start plus a size can pass FFFFH, and a wrapped sum would
// fall back below the end and could keep the loop going. Each block moves the walk on by at least
// its own header, so the loop ends even on a chain of zero sizes.
ChainWalk walk_memory_chain(const pc::Memory& memory, uint16_t first_mcb) {
    ChainWalk walk;
    // 640 KB gives 640 * 64 = A000H, the first segment past conventional memory.
    const uint32_t end = uint32_t{bios::read16(memory, kMemorySizeKb)} * kParagraphsPerKb;
    uint32_t segment = first_mcb;
    while (segment < end) {
        const uint32_t at = segment << 4;
        ChainBlock block{static_cast<uint16_t>(segment), memory.read8(at), memory.read16(at + 1),
                         memory.read16(at + 3)};
        if (block.type != 'M' && block.type != 'Z') {
            walk.problem = "the memory control block at " + hex(block.mcb, 4) +
                           " has type byte " + hex(block.type, 2) + " after " +
                           describe(walk.blocks);
            return walk;
        }
        walk.blocks.push_back(block);
        // The size leaves out the header's own paragraph, hence the 1: a block at 0900H with 0100H
        // paragraphs is followed by one at 0A01H.
        segment += uint32_t{block.paragraphs} + 1;
        if (block.type == 'Z') {
            if (segment != end)
                walk.problem = "the last memory block ends at " + hex(segment, 4) +
                               ", not at the top of memory " + hex(end, 4) + ": " +
                               describe(walk.blocks);
            return walk;
        }
    }
    walk.problem = "the memory chain runs past the top of memory " + hex(end, 4) +
                   " without a last block: " + describe(walk.blocks);
    return walk;
}

Problem check_hook_levels(const pc::Memory& memory, const std::vector<HookLevel>& hooks) {
    for (const HookLevel& hook : hooks) {
        const uint16_t level = shared::read_hook_block(memory, hook.block).level;
        if (level != hook.expected)
            return "the " + std::string(hook.name) + " hook's nesting level is " +
                   std::to_string(level) + ", not " + std::to_string(hook.expected);
    }
    return std::nullopt;
}

void KeyLedger::handed_on(pc::KeyWord key) {
    pending_.push_back(key);
}

Problem KeyLedger::received(pc::KeyWord key) {
    if (pending_.empty())
        return "the application received " + key_text(key) +
               ", which the controller had not handed on";
    const pc::KeyWord oldest = pending_.front();
    // The oldest key leaves the queue before the comparison, so a mismatch uses it up too, while
    // delivered_ counts matches only.
    pending_.pop_front();
    if (oldest != key)
        return "the application received " + key_text(key) + " where the controller had handed on " +
               key_text(oldest);
    ++delivered_;
    return std::nullopt;
}

Problem KeyLedger::all_received() const {
    if (pending_.empty()) return std::nullopt;
    std::string text = std::to_string(pending_.size());
    text.append(" key(s) the controller handed on never reached the application:");
    for (pc::KeyWord key : pending_) text.append(" ").append(key_text(key));
    return text;
}

std::string key_text(pc::KeyWord key) {
    return hex(key, 4);
}

}  // namespace soak
