/*
 * Formats far pointers and copies blocks and strings byte by byte through read8 and write8, so
 * that addresses wrap at kSize and writes to video memory are counted.
 */
#include "pc/memory.h"

#include <cstdio>

namespace pc {

std::string to_string(FarPtr p) {
    // Four digits, a colon, four digits and the NUL fill exactly 10 bytes.
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
    return text;
}

void Memory::read_block(uint32_t address, std::span<uint8_t> out) const {
    for (size_t i = 0; i < out.size(); ++i) out[i] = read8(address + static_cast<uint32_t>(i));
}

void Memory::write_block(uint32_t address, std::span<const uint8_t> in) {
    for (size_t i = 0; i < in.size(); ++i) write8(address + static_cast<uint32_t>(i), in[i]);
}

void Memory::fill(uint32_t address, uint32_t count, uint8_t value) {
    for (uint32_t i = 0; i < count; ++i) write8(address + i, value);
}

// Stops at the NUL or after `limit` characters, so an unterminated string comes back cut off.
std::string Memory::read_string(uint32_t address, size_t limit) const {
    std::string text;
    for (size_t i = 0; i < limit; ++i) {
        uint8_t c = read8(address + static_cast<uint32_t>(i));
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

void Memory::write_string(uint32_t address, const std::string& text, bool terminate) {
    for (size_t i = 0; i < text.size(); ++i)
        write8(address + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
    // The terminator takes one byte beyond the text.
    if (terminate) write8(address + static_cast<uint32_t>(text.size()), 0);
}

}  // namespace pc
