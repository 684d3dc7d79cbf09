#pragma once
// Helpers for the speech text tests: run the normaliser over a plain text or
// over cells of video memory and give back what it stored.

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "controller/machine/settings_block.h"
#include "controller/text/normalize_text.h"
#include "controller/text/text_state.h"
#include "pc/memory.h"

namespace controller::testing {

// The reading settings a case can change; the rest keep their initial values.
struct Reading {
    uint8_t level = kSymbolLevelAll;
    uint8_t filter = 3;
    uint8_t pause = 1;
    uint8_t numbers = kNumbersFull;
    uint8_t case_mode = kCaseSpell;
    uint8_t acronyms = kAcronymsOff;
};

inline SettingsBlock settings_with(const Reading& reading) {
    SettingsBlock settings = initial_settings();
    settings.general.symbol_level = reading.level;
    settings.general.repeat_filter = reading.filter;
    settings.general.pause_length = reading.pause;
    settings.reading.numbers_mode = reading.numbers;
    settings.reading.case_mode = reading.case_mode;
    settings.reading.acronym_spelling = reading.acronyms;
    return settings;
}

inline std::span<const uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// What the last normalisation produced, by its length.
inline std::string spoken(const TextState& text) {
    return std::string(reinterpret_cast<const char*>(text.speech_buffer.data()),
                       text.speech_length);
}

inline std::string normalize_plain(TextState& text, std::string_view input,
                                   const SettingsBlock& settings) {
    set_plain_text(text.range, bytes(input));
    normalize_text(text, settings);
    return spoken(text);
}

inline std::string normalize_plain(std::string_view input, const Reading& reading = {}) {
    auto text = std::make_unique<TextState>();
    return normalize_plain(*text, input, settings_with(reading));
}

// Writes `input` into colour video memory from cell `column`, with attribute
// 0x07, and returns the linear address of its first character.
inline uint32_t put_on_screen(pc::Memory& memory, std::string_view input, uint32_t column = 0) {
    const uint32_t first = pc::linear(pc::kColourVideoSegment, 0) + column * 2;
    for (size_t i = 0; i < input.size(); ++i) {
        memory.write8(first + static_cast<uint32_t>(2 * i), static_cast<uint8_t>(input[i]));
        memory.write8(first + static_cast<uint32_t>(2 * i + 1), 0x07);
    }
    return first;
}

// Shows the bytes of a spoken text with its blanks visible.
inline std::string visible(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
        }
    }
    return out + "\"";
}

}  // namespace controller::testing
