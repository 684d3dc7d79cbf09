#pragma once
// The word class table: for each character code the bits that decide where
// a word of the screen begins and ends, and which cells count as blank.

#include <array>
#include <cstdint>
#include <string_view>

namespace controller {

inline constexpr uint8_t kWordBlank = 0x80;
inline constexpr uint8_t kWordCharacter = 0x01;
inline constexpr uint8_t kWordLeading = 0x02;   // punctuation that opens a word
inline constexpr uint8_t kWordTrailing = 0x08;  // punctuation that closes one
inline constexpr uint8_t kWordJoiner = 0x10;    // joins two digits: 3.14, 1,000, 12:30

using WordClassTable = std::array<uint8_t, 256>;

namespace detail {

inline constexpr std::string_view kLeadingPunctuation = "#$&(<[^{@";
inline constexpr std::string_view kTrailingPunctuation = "!\"%')*+,-./:;=>?\\]_`|}~";
inline constexpr std::string_view kDigitJoiners = ",.:";

constexpr bool in(std::string_view set, unsigned code) {
    return set.find(static_cast<char>(code)) != std::string_view::npos;
}

constexpr WordClassTable make_word_class_table() {
    WordClassTable table{};
    for (unsigned code = 0; code < 256; ++code) {
        uint8_t bits = 0;
        bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
        bool digit = code >= '0' && code <= '9';
        // 0xFA (middle dot) and 0xFF fill empty cells in many programs.
        if (code == 0x00 || code == ' ' || code == 0xFA || code == 0xFF)
            bits |= kWordBlank;
        else if ((code >= 0x01 && code <= 0x1F) || code >= 0x7F || letter || digit)
            bits |= kWordCharacter;
        if (code == '"' || code == '\'') bits |= kWordCharacter;
        if (in(kLeadingPunctuation, code)) bits |= kWordLeading;
        if (in(kTrailingPunctuation, code)) bits |= kWordTrailing;
        if (in(kDigitJoiners, code)) bits |= kWordJoiner;
        table[code] = bits;
    }
    return table;
}

}  // namespace detail

inline constexpr WordClassTable word_class_table = detail::make_word_class_table();

constexpr bool is_word_blank(uint8_t c) {
    return (word_class_table[c] & kWordBlank) != 0;
}
constexpr bool is_decimal_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

}  // namespace controller
