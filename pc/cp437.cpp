#include "pc/cp437.h"

#include <algorithm>

namespace pc {

constexpr std::array<char32_t, 256> kCp437GlyphTable{{
    U' ',       // 00 null, shown as a blank
    U'\u263A',  // 01 white smiling face
    U'\u263B',  // 02 black smiling face
    U'\u2665',  // 03 black heart suit
    U'\u2666',  // 04 black diamond suit
    U'\u2663',  // 05 black club suit
    U'\u2660',  // 06 black spade suit
    U'\u2022',  // 07 bullet
    U'\u25D8',  // 08 inverse bullet
    U'\u25CB',  // 09 white circle
    U'\u25D9',  // 0A inverse white circle
    U'\u2642',  // 0B male sign
    U'\u2640',  // 0C female sign
    U'\u266A',  // 0D eighth note
    U'\u266B',  // 0E beamed eighth notes
    U'\u263C',  // 0F white sun with rays
    U'\u25BA',  // 10 black right-pointing pointer
    U'\u25C4',  // 11 black left-pointing pointer
    U'\u2195',  // 12 up down arrow
    U'\u203C',  // 13 double exclamation mark
    U'\u00B6',  // 14 pilcrow sign
    U'\u00A7',  // 15 section sign
    U'\u25AC',  // 16 black rectangle
    U'\u21A8',  // 17 up down arrow with base
    U'\u2191',  // 18 upwards arrow
    U'\u2193',  // 19 downwards arrow
    U'\u2192',  // 1A rightwards arrow
    U'\u2190',  // 1B leftwards arrow
    U'\u221F',  // 1C right angle
    U'\u2194',  // 1D left right arrow
    U'\u25B2',  // 1E black up-pointing triangle
    U'\u25BC',  // 1F black down-pointing triangle
    U' ',       // 20 space
    U'!',       // 21 exclamation mark
    U'"',       // 22 quotation mark
    U'#',       // 23 number sign
    U'$',       // 24 dollar sign
    U'%',       // 25 percent sign
    U'&',       // 26 ampersand
    U'\'',      // 27 apostrophe
    U'(',       // 28 left parenthesis
    U')',       // 29 right parenthesis
    U'*',       // 2A asterisk
    U'+',       // 2B plus sign
    U',',       // 2C comma
    U'-',       // 2D hyphen-minus
    U'.',       // 2E full stop
    U'/',       // 2F solidus
    U'0',       // 30 digit zero
    U'1',       // 31 digit one
    U'2',       // 32 digit two
    U'3',       // 33 digit three
    U'4',       // 34 digit four
    U'5',       // 35 digit five
    U'6',       // 36 digit six
    U'7',       // 37 digit seven
    U'8',       // 38 digit eight
    U'9',       // 39 digit nine
    U':',       // 3A colon
    U';',       // 3B semicolon
    U'<',       // 3C less-than sign
    U'=',       // 3D equals sign
    U'>',       // 3E greater-than sign
    U'?',       // 3F question mark
    U'@',       // 40 commercial at
    U'A',       // 41 latin capital letter a
    U'B',       // 42 latin capital letter b
    U'C',       // 43 latin capital letter c
    U'D',       // 44 latin capital letter d
    U'E',       // 45 latin capital letter e
    U'F',       // 46 latin capital letter f
    U'G',       // 47 latin capital letter g
    U'H',       // 48 latin capital letter h
    U'I',       // 49 latin capital letter i
    U'J',       // 4A latin capital letter j
    U'K',       // 4B latin capital letter k
    U'L',       // 4C latin capital letter l
    U'M',       // 4D latin capital letter m
    U'N',       // 4E latin capital letter n
    U'O',       // 4F latin capital letter o
    U'P',       // 50 latin capital letter p
    U'Q',       // 51 latin capital letter q
    U'R',       // 52 latin capital letter r
    U'S',       // 53 latin capital letter s
    U'T',       // 54 latin capital letter t
    U'U',       // 55 latin capital letter u
    U'V',       // 56 latin capital letter v
    U'W',       // 57 latin capital letter w
    U'X',       // 58 latin capital letter x
    U'Y',       // 59 latin capital letter y
    U'Z',       // 5A latin capital letter z
    U'[',       // 5B left square bracket
    U'\\',      // 5C reverse solidus
    U']',       // 5D right square bracket
    U'^',       // 5E circumflex accent
    U'_',       // 5F low line
    U'`',       // 60 grave accent
    U'a',       // 61 latin small letter a
    U'b',       // 62 latin small letter b
    U'c',       // 63 latin small letter c
    U'd',       // 64 latin small letter d
    U'e',       // 65 latin small letter e
    U'f',       // 66 latin small letter f
    U'g',       // 67 latin small letter g
    U'h',       // 68 latin small letter h
    U'i',       // 69 latin small letter i
    U'j',       // 6A latin small letter j
    U'k',       // 6B latin small letter k
    U'l',       // 6C latin small letter l
    U'm',       // 6D latin small letter m
    U'n',       // 6E latin small letter n
    U'o',       // 6F latin small letter o
    U'p',       // 70 latin small letter p
    U'q',       // 71 latin small letter q
    U'r',       // 72 latin small letter r
    U's',       // 73 latin small letter s
    U't',       // 74 latin small letter t
    U'u',       // 75 latin small letter u
    U'v',       // 76 latin small letter v
    U'w',       // 77 latin small letter w
    U'x',       // 78 latin small letter x
    U'y',       // 79 latin small letter y
    U'z',       // 7A latin small letter z
    U'{',       // 7B left curly bracket
    U'|',       // 7C vertical line
    U'}',       // 7D right curly bracket
    U'~',       // 7E tilde
    U'\u2302',  // 7F house
    U'\u00C7',  // 80 latin capital letter c with cedilla
    U'\u00FC',  // 81 latin small letter u with diaeresis
    U'\u00E9',  // 82 latin small letter e with acute
    U'\u00E2',  // 83 latin small letter a with circumflex
    U'\u00E4',  // 84 latin small letter a with diaeresis
    U'\u00E0',  // 85 latin small letter a with grave
    U'\u00E5',  // 86 latin small letter a with ring above
    U'\u00E7',  // 87 latin small letter c with cedilla
    U'\u00EA',  // 88 latin small letter e with circumflex
    U'\u00EB',  // 89 latin small letter e with diaeresis
    U'\u00E8',  // 8A latin small letter e with grave
    U'\u00EF',  // 8B latin small letter i with diaeresis
    U'\u00EE',  // 8C latin small letter i with circumflex
    U'\u00EC',  // 8D latin small letter i with grave
    U'\u00C4',  // 8E latin capital letter a with diaeresis
    U'\u00C5',  // 8F latin capital letter a with ring above
    U'\u00C9',  // 90 latin capital letter e with acute
    U'\u00E6',  // 91 latin small letter ae
    U'\u00C6',  // 92 latin capital letter ae
    U'\u00F4',  // 93 latin small letter o with circumflex
    U'\u00F6',  // 94 latin small letter o with diaeresis
    U'\u00F2',  // 95 latin small letter o with grave
    U'\u00FB',  // 96 latin small letter u with circumflex
    U'\u00F9',  // 97 latin small letter u with grave
    U'\u00FF',  // 98 latin small letter y with diaeresis
    U'\u00D6',  // 99 latin capital letter o with diaeresis
    U'\u00DC',  // 9A latin capital letter u with diaeresis
    U'\u00A2',  // 9B cent sign
    U'\u00A3',  // 9C pound sign
    U'\u00A5',  // 9D yen sign
    U'\u20A7',  // 9E peseta sign
    U'\u0192',  // 9F latin small letter f with hook
    U'\u00E1',  // A0 latin small letter a with acute
    U'\u00ED',  // A1 latin small letter i with acute
    U'\u00F3',  // A2 latin small letter o with acute
    U'\u00FA',  // A3 latin small letter u with acute
    U'\u00F1',  // A4 latin small letter n with tilde
    U'\u00D1',  // A5 latin capital letter n with tilde
    U'\u00AA',  // A6 feminine ordinal indicator
    U'\u00BA',  // A7 masculine ordinal indicator
    U'\u00BF',  // A8 inverted question mark
    U'\u2310',  // A9 reversed not sign
    U'\u00AC',  // AA not sign
    U'\u00BD',  // AB vulgar fraction one half
    U'\u00BC',  // AC vulgar fraction one quarter
    U'\u00A1',  // AD inverted exclamation mark
    U'\u00AB',  // AE left-pointing double angle quotation mark
    U'\u00BB',  // AF right-pointing double angle quotation mark
    U'\u2591',  // B0 light shade
    U'\u2592',  // B1 medium shade
    U'\u2593',  // B2 dark shade
    U'\u2502',  // B3 box drawings light vertical
    U'\u2524',  // B4 box drawings light vertical and left
    U'\u2561',  // B5 box drawings vertical single and left double
    U'\u2562',  // B6 box drawings vertical double and left single
    U'\u2556',  // B7 box drawings down double and left single
    U'\u2555',  // B8 box drawings down single and left double
    U'\u2563',  // B9 box drawings double vertical and left
    U'\u2551',  // BA box drawings double vertical
    U'\u2557',  // BB box drawings double down and left
    U'\u255D',  // BC box drawings double up and left
    U'\u255C',  // BD box drawings up double and left single
    U'\u255B',  // BE box drawings up single and left double
    U'\u2510',  // BF box drawings light down and left
    U'\u2514',  // C0 box drawings light up and right
    U'\u2534',  // C1 box drawings light up and horizontal
    U'\u252C',  // C2 box drawings light down and horizontal
    U'\u251C',  // C3 box drawings light vertical and right
    U'\u2500',  // C4 box drawings light horizontal
    U'\u253C',  // C5 box drawings light vertical and horizontal
    U'\u255E',  // C6 box drawings vertical single and right double
    U'\u255F',  // C7 box drawings vertical double and right single
    U'\u255A',  // C8 box drawings double up and right
    U'\u2554',  // C9 box drawings double down and right
    U'\u2569',  // CA box drawings double up and horizontal
    U'\u2566',  // CB box drawings double down and horizontal
    U'\u2560',  // CC box drawings double vertical and right
    U'\u2550',  // CD box drawings double horizontal
    U'\u256C',  // CE box drawings double vertical and horizontal
    U'\u2567',  // CF box drawings up single and horizontal double
    U'\u2568',  // D0 box drawings up double and horizontal single
    U'\u2564',  // D1 box drawings down single and horizontal double
    U'\u2565',  // D2 box drawings down double and horizontal single
    U'\u2559',  // D3 box drawings up double and right single
    U'\u2558',  // D4 box drawings up single and right double
    U'\u2552',  // D5 box drawings down single and right double
    U'\u2553',  // D6 box drawings down double and right single
    U'\u256B',  // D7 box drawings vertical double and horizontal single
    U'\u256A',  // D8 box drawings vertical single and horizontal double
    U'\u2518',  // D9 box drawings light up and left
    U'\u250C',  // DA box drawings light down and right
    U'\u2588',  // DB full block
    U'\u2584',  // DC lower half block
    U'\u258C',  // DD left half block
    U'\u2590',  // DE right half block
    U'\u2580',  // DF upper half block
    U'\u03B1',  // E0 greek small letter alpha
    U'\u00DF',  // E1 latin small letter sharp s
    U'\u0393',  // E2 greek capital letter gamma
    U'\u03C0',  // E3 greek small letter pi
    U'\u03A3',  // E4 greek capital letter sigma
    U'\u03C3',  // E5 greek small letter sigma
    U'\u00B5',  // E6 micro sign
    U'\u03C4',  // E7 greek small letter tau
    U'\u03A6',  // E8 greek capital letter phi
    U'\u0398',  // E9 greek capital letter theta
    U'\u03A9',  // EA greek capital letter omega
    U'\u03B4',  // EB greek small letter delta
    U'\u221E',  // EC infinity
    U'\u03C6',  // ED greek small letter phi
    U'\u03B5',  // EE greek small letter epsilon
    U'\u2229',  // EF intersection
    U'\u2261',  // F0 identical to
    U'\u00B1',  // F1 plus-minus sign
    U'\u2265',  // F2 greater-than or equal to
    U'\u2264',  // F3 less-than or equal to
    U'\u2320',  // F4 top half integral
    U'\u2321',  // F5 bottom half integral
    U'\u00F7',  // F6 division sign
    U'\u2248',  // F7 almost equal to
    U'\u00B0',  // F8 degree sign
    U'\u2219',  // F9 bullet operator
    U'\u00B7',  // FA middle dot
    U'\u221A',  // FB square root
    U'\u207F',  // FC superscript latin small letter n
    U'\u00B2',  // FD superscript two
    U'\u25A0',  // FE black square
    U'\u00A0',  // FF no-break space
}};
const std::array<char32_t, 256> kCp437Glyphs = kCp437GlyphTable;

namespace {

// Characters that fonts and keyboards give for the same glyph.
constexpr std::array<Cp437Alias, 7> kAliases{{
    {U'\u03B2', 0xE1},  // greek small letter beta, for sharp s
    {U'\u03BC', 0xE6},  // greek small letter mu, for micro sign
    {U'\u2126', 0xEA},  // ohm sign, for capital omega
    {U'\u2208', 0xEE},  // element of, for small epsilon
    {U'\u03D5', 0xED},  // greek phi symbol, for small phi
    {U'\u2205', 0xED},  // empty set, drawn as phi
    {U'\u2211', 0xE4},  // n-ary summation, for capital sigma
}};

constexpr uint8_t kFirstNonAscii = 0x80;

std::string hex_code(char32_t unicode) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "U+";
    int digits = unicode > 0xFFFF ? 6 : 4;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text += kDigits[(unicode >> shift) & 0xF];
    return text;
}

// One code point from the front of `text`; nothing for malformed UTF-8
// (stray continuation bytes, overlong forms, surrogates, past U+10FFFF).
std::optional<char32_t> next_code_point(std::string_view& text) {
    auto lead = static_cast<unsigned char>(text[0]);
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    if (length == 0 || text.size() < length) return std::nullopt;
    char32_t unicode = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        unicode = (unicode << 6) | (byte & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (unicode < kSmallest[length] || unicode > 0x10FFFF ||
        (unicode >= 0xD800 && unicode <= 0xDFFF))
        return std::nullopt;
    text.remove_prefix(length);
    return unicode;
}

}  // namespace

void append_utf8(std::string& out, char32_t unicode) {
    if (unicode < 0x80) {
        out += static_cast<char>(unicode);
    } else if (unicode < 0x800) {
        out += static_cast<char>(0xC0 | (unicode >> 6));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else if (unicode < 0x10000) {
        out += static_cast<char>(0xE0 | (unicode >> 12));
        out += static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (unicode >> 18));
        out += static_cast<char>(0x80 | ((unicode >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    }
}

std::optional<uint8_t> cp437_from_unicode(char32_t unicode) {
    if (unicode < kFirstNonAscii) return static_cast<uint8_t>(unicode);
    // The ASCII rows' glyphs are ASCII, so only the others can match.
    for (int code = 0; code < 256; ++code) {
        bool ascii_row = code >= 0x20 && code < 0x7F;
        if (!ascii_row && code != 0 && kCp437GlyphTable[code] == unicode)
            return static_cast<uint8_t>(code);
    }
    auto alias = std::find_if(kAliases.begin(), kAliases.end(),
                              [&](const Cp437Alias& a) { return a.unicode == unicode; });
    if (alias != kAliases.end()) return alias->code;
    return std::nullopt;
}

std::string Cp437Failure::text() const {
    if (kind == Kind::kMalformed) return "malformed UTF-8";
    std::string out;
    append_utf8(out, unicode);
    out += " (";
    out += hex_code(unicode);
    out += ')';
    return out;
}

std::optional<std::string> cp437_from_utf8(std::string_view utf8, Cp437Failure* failure) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        std::optional<char32_t> unicode = next_code_point(utf8);
        if (!unicode) {
            if (failure) *failure = {Cp437Failure::Kind::kMalformed, 0};
            return std::nullopt;
        }
        std::optional<uint8_t> code = cp437_from_unicode(*unicode);
        if (!code) {
            if (failure) *failure = {Cp437Failure::Kind::kMissing, *unicode};
            return std::nullopt;
        }
        out += static_cast<char>(*code);
    }
    return out;
}

std::string utf8_from_cp437(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        auto code = static_cast<uint8_t>(c);
        bool printable_ascii = code >= 0x20 && code < 0x7F;
        append_utf8(out, printable_ascii ? char32_t{code} : kCp437GlyphTable[code]);
    }
    return out;
}

}  // namespace pc
