#pragma once
// State of the speech text pipeline for one resident copy: the text range,
// the speech buffer, the normaliser's run state, the flags that the other
// subsystems set for it, and the pronunciation dictionary.

#include <array>
#include <cstdint>

#include "controller/text/dictionary.h"
#include "controller/text/text_range.h"

namespace controller {

inline constexpr int16_t kSpeechBufferSize = 1024;
inline constexpr uint8_t kFlagOn = 0xFF;

struct TextState {
    TextRange range;

    // The normalised text. Two bytes beyond the 1024 hold the terminating
    // zeros when the text fills the buffer.
    std::array<uint8_t, kSpeechBufferSize + 2> speech_buffer{};
    int16_t speech_write_pos = 0;
    uint16_t speech_length = 0;  // 0: send up to the first code 0

    // The normaliser's scan over the range.
    uint32_t scan_pos = 0;
    uint32_t scan_end = 0;
    uint8_t remembered_symbol = 0;  // last symbol of the current run, 0 none
    uint16_t repeat_count = 0;

    uint8_t number_state = 0;   // 1 after a number joined to what follows it
    uint8_t pairs_flavour = 0;  // the full rule runs for the pairs rule

    // Set by the reading commands and the keyboard layer.
    uint8_t phonetic_flag = 0;
    uint8_t spell_flag = 0;
    uint8_t graphic_announce_flag = 0;
    uint8_t word_echo_marker = 0;  // 1 during typed-word echo; 3 for an all-capital word
    uint8_t menu_open = 0;         // set by the idle-time worker
    uint8_t handled_flag = 0;      // a " graphic " or a dictionary replacement was produced

    Dictionary dictionary;
};

// A reading command that does not spell ends spelling and the phonetic
// alphabet.
inline void clear_spelling(TextState& text) {
    text.spell_flag = 0;
    text.phonetic_flag = 0;
}

// The scan as the rules see it.
constexpr uint32_t scan_stride(const TextState& text) {
    return stride_of(text.range);
}
constexpr bool past_end(const TextState& text, uint32_t position) {
    return position > text.scan_end;
}
inline uint8_t char_at(const TextState& text, uint32_t position) {
    return text_char(text.range, position);
}
// A look ahead that never reads beyond the scan end: nothing is there.
inline uint8_t peek(const TextState& text, uint32_t position) {
    return past_end(text, position) ? 0 : char_at(text, position);
}
inline void advance(TextState& text) {
    text.scan_pos += scan_stride(text);
}

}  // namespace controller
