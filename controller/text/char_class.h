#pragma once
// The character class table: how the normaliser treats each character code
// at each symbol level. Letters are those of the PC's code page: A-Z, a-z
// and its accented ones, which are words' letters at every level as A-Z
// are; its other codes from 128 up (currency signs, box drawing, blocks,
// Greek and mathematical signs) are graphics, symbols at level All only.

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

// a-z as A-Z, every other code as it is: where only ASCII letters have a
// case (hot letters, the string search).
constexpr uint8_t to_upper_ascii(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
}

namespace detail {

// Code page 437's letters beyond ASCII: Ç ü é â ä à å ç ê ë è ï î ì Ä Å É
// æ Æ ô ö ò û ù ÿ Ö Ü, then á í ó ú ñ Ñ.
inline constexpr uint8_t kFirstAccented = 0x80;
inline constexpr uint8_t kLastAccented = 0x9A;
inline constexpr uint8_t kFirstAcute = 0xA0;
inline constexpr uint8_t kLastAcute = 0xA5;

// The small letters among them whose capital the code page has; the others
// (â à ê ë è ï î ì ô ò û ù ÿ á í ó ú) have none and stay as they are.
struct CasePair {
    uint8_t small;
    uint8_t capital;
};
inline constexpr std::array<CasePair, 8> kAccentedCasePairs{{
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

constexpr bool code_page_letter(unsigned code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= kFirstAccented && code <= kLastAccented) ||
           (code >= kFirstAcute && code <= kLastAcute);
}

constexpr std::array<uint8_t, 256> make_upper_case() {
    std::array<uint8_t, 256> upper{};
    for (unsigned code = 0; code < 256; ++code)
        upper[code] = to_upper_ascii(static_cast<uint8_t>(code));
    for (const CasePair& pair : kAccentedCasePairs) upper[pair.small] = pair.capital;
    return upper;
}
inline constexpr std::array<uint8_t, 256> kUpperCase = make_upper_case();

constexpr bool code_page_capital(unsigned code) {
    if (code >= 'A' && code <= 'Z') return true;
    for (const CasePair& pair : kAccentedCasePairs)
        if (pair.capital == code) return true;
    return false;
}

// Punctuation spoken at levels Most and Some; at All every code that is not a
// letter, digit or blank is a symbol, at None none is.
inline constexpr std::string_view kMostSymbols = "!\"#$%&'()*+,-./:;=?@\\^_`|~";
inline constexpr std::string_view kSomeSymbols = "#$%&*+-/=@\\^";

constexpr CharClassRow make_class_row(uint8_t level) {
    CharClassRow row{};
    for (unsigned code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        uint8_t cls = kClassIgnored;
        if (code_page_letter(code)) {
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
// A-Z and the code page's capitals (Ç Ä Å É Æ Ö Ü Ñ).
constexpr bool is_capital(uint8_t c) {
    return detail::code_page_capital(c);
}
// A small letter as its capital, where the code page has one.
constexpr uint8_t to_upper(uint8_t c) {
    return detail::kUpperCase[c];
}
// A-Z and a-z, the letters with a phonetic word.
constexpr bool is_ascii_letter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace controller
