#pragma once
// The character class table: how the normaliser treats each character code
// at each symbol level.

#include <array>
#include <cstdint>
#include <string_view>

namespace controller {

enum CharClass : uint8_t {
    kClassIgnored = 0,  // not spoken at this level
    kClassLetter = 1,
    kClassDigit = 2,
    kClassSymbol = 3,
    kClassBlank = 4,
};

inline constexpr uint8_t kSymbolLevels = 4;  // All, Most, Some, None

using CharClassRow = std::array<uint8_t, 256>;

namespace detail {

// Punctuation spoken at levels Most and Some; at All every code that is not a
// letter, digit or blank is a symbol, at None none is.
inline constexpr std::string_view kMostSymbols = "!\"#$%&'()*+,-./:;=?@\\^_`|~";
inline constexpr std::string_view kSomeSymbols = "#$%&*+-/=@\\^";

constexpr CharClassRow make_class_row(uint8_t level) {
    CharClassRow row{};
    for (unsigned code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        uint8_t cls = kClassIgnored;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            cls = kClassLetter;
        } else if (c >= '0' && c <= '9') {
            cls = kClassDigit;
        } else if (c == ' ') {
            cls = kClassBlank;
        } else if (level == 0) {
            cls = kClassSymbol;
        } else if (level == 1 && kMostSymbols.find(c) != std::string_view::npos) {
            cls = kClassSymbol;
        } else if (level == 2 && kSomeSymbols.find(c) != std::string_view::npos) {
            cls = kClassSymbol;
        }
        row[code] = cls;
    }
    return row;
}

}  // namespace detail

inline constexpr std::array<CharClassRow, kSymbolLevels> char_class_table = {
    detail::make_class_row(0),
    detail::make_class_row(1),
    detail::make_class_row(2),
    detail::make_class_row(3),
};

// A level out of range (a hand-edited configuration file) reads as None.
constexpr uint8_t char_class(uint8_t symbol_level, uint8_t c) {
    return char_class_table[symbol_level < kSymbolLevels ? symbol_level : kSymbolLevels - 1][c];
}

constexpr bool is_letter(uint8_t c) {
    return char_class_table[0][c] == kClassLetter;
}
constexpr bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_capital(uint8_t c) {
    return c >= 'A' && c <= 'Z';
}
constexpr uint8_t to_upper(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
}

}  // namespace controller
