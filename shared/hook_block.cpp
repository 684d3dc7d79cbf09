/*
 * Copies hook blocks between PC memory and a host struct, and tests whether a far pointer
 * addresses one with a given identification text.
 */
#include "shared/hook_block.h"

#include <array>
#include <bit>
#include <cstring>

namespace shared {

static_assert(std::endian::native == std::endian::little, "records are copied byte for byte");

HookBlock read_hook_block(const pc::Memory& memory, pc::FarPtr at) {
    std::array<uint8_t, sizeof(HookBlock)> bytes;
    memory.read_block(at.linear(), bytes);
    HookBlock block;
    std::memcpy(&block, bytes.data(), sizeof block);
    return block;
}

void write_hook_block(pc::Memory& memory, pc::FarPtr at, const HookBlock& block) {
    std::array<uint8_t, sizeof(HookBlock)> bytes;
    std::memcpy(bytes.data(), &block, sizeof block);
    memory.write_block(at.linear(), bytes);
}

pc::FarPtr hook_find(const pc::Memory& memory, pc::FarPtr at, std::string_view ident) {
    // The last offset accepted is 0xFFBC: 0xFFBC + 68 = 0x10000, so the block ends on the
    // segment's last byte.
    if (at.is_null() || at.offset >= kHookOffsetLimit) return {};
    HookBlock block = read_hook_block(memory, at);
    if (block.signature != kHookSignature || block.complement != kHookComplement) return {};
    // Zero fill pads a short text, so a 15-character one matches only with a NUL in byte 16.
    char wanted[16] = {};
    std::memcpy(wanted, ident.data(), ident.size() < 16 ? ident.size() : 16);
    if (std::memcmp(block.ident, wanted, 16) != 0) return {};
    return at;
}

}  // namespace shared
