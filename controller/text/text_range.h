#pragma once
// The text range: what the caller wants spoken. Positions are linear
// addresses in the PC's memory (video memory, stride 2 over its character and
// attribute cells) or indexes into a plain buffer of the caller's.

#include <cstdint>
#include <span>

#include "pc/memory.h"

namespace controller {

// Values of text_stride.
inline constexpr uint8_t kStrideCells = 0;  // character, attribute, character, ...
inline constexpr uint8_t kStridePlain = 1;  // one character after another

struct TextRange {
    uint32_t text_start = 0;  // first character; advanced past the text by the normaliser
    uint32_t text_end = 0;    // last character (inclusive)
    uint8_t text_stride = kStridePlain;  // nonzero: stride 1; zero: stride 2

    // Where the positions point: the PC's memory when set, else `buffer`.
    const pc::Memory* memory = nullptr;
    std::span<const uint8_t> buffer;
};

constexpr uint32_t stride_of(const TextRange& range) {
    return range.text_stride != 0 ? 1 : 2;
}

// The character at a position. Outside a buffer there is nothing to read and
// the answer is 0; the PC's memory wraps as the machine does.
inline uint8_t text_char(const TextRange& range, uint32_t position) {
    if (range.memory != nullptr) return range.memory->read8(position);
    return position < range.buffer.size() ? range.buffer[position] : 0;
}

inline void set_memory_range(TextRange& range, const pc::Memory& memory, uint32_t first,
                             uint32_t last, uint8_t text_stride) {
    range.memory = &memory;
    range.buffer = {};
    range.text_start = first;
    range.text_end = last;
    range.text_stride = text_stride;
}

inline void set_buffer_range(TextRange& range, std::span<const uint8_t> buffer, uint32_t first,
                             uint32_t last, uint8_t text_stride) {
    range.memory = nullptr;
    range.buffer = buffer;
    range.text_start = first;
    range.text_end = last;
    range.text_stride = text_stride;
}

// The whole of a plain text; an empty text gives an empty range (start past end).
inline void set_plain_text(TextRange& range, std::span<const uint8_t> text) {
    if (text.empty()) {
        set_buffer_range(range, text, 1, 0, kStridePlain);
        return;
    }
    set_buffer_range(range, text, 0, static_cast<uint32_t>(text.size() - 1), kStridePlain);
}

}  // namespace controller
