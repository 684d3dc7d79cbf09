/*
 * Converts byte by byte, with no state carried from one to the next.
 */
#include "synth/speakable_text.h"

#include <cstdint>

#include "pc/cp437.h"

namespace synth {

namespace {
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
}  // namespace

std::string speakable_text(std::string_view pc_bytes) {
    std::string text;
    text.reserve(pc_bytes.size());
    for (char c : pc_bytes) {
        auto byte = static_cast<uint8_t>(c);
        // Carriage return and line feed fall here too, so the words around them stay apart.
        if (byte < kFirstPrintable || byte == kDelete)
            text += ' ';
        else
            pc::append_utf8(text, pc::unicode_from_cp437(byte));
    }
    return text;
}

}  // namespace synth
