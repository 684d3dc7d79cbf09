#pragma once
// Code page 437, the PC's character set, against Unicode: scenario strings
// are written in UTF-8 and stand for the bytes a PC program sees, and the
// terminal front end shows video memory's bytes as the glyphs a PC shows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The glyph a PC shows for each byte, the control codes included (0x01 is
// a smiling face on the screen).
extern const std::array<char32_t, 256> kCp437Glyphs;

// Other code points that mean the same glyph as one of the table's.
struct Cp437Alias {
    char32_t unicode;
    uint8_t code;
};

// ASCII stands for itself; anything else is looked up among the glyphs and
// their aliases. Nothing when the code page has no such character.
std::optional<uint8_t> cp437_from_unicode(char32_t unicode);
inline char32_t unicode_from_cp437(uint8_t code) {
    return kCp437Glyphs[code];
}

// Why UTF-8 text has no code page 437 form.
struct Cp437Failure {
    enum class Kind { kMalformed, kMissing };
    Kind kind = Kind::kMalformed;  // the UTF-8 is broken, or
    char32_t unicode = 0;          // this character is not in the code page
    // "malformed UTF-8", or the character and its code: "€ (U+20AC)".
    std::string text() const;
};

// UTF-8 text as code page 437 bytes. On failure, nothing, and `failure` (if
// given) says why.
std::optional<std::string> cp437_from_utf8(std::string_view utf8, Cp437Failure* failure = nullptr);
// One code point as UTF-8, onto the end of `out`.
void append_utf8(std::string& out, char32_t unicode);
// Code page 437 bytes as UTF-8, printable ASCII as itself and every other
// byte as its glyph.
std::string utf8_from_cp437(std::string_view bytes);

}  // namespace pc
