/*
 * Checks the conversion between code page 437 and Unicode in both directions, for strings and for
 * single characters. Known glyphs are compared with fixed codes first, then the codes outside
 * printable ASCII are sent to Unicode and back, which finds doubled table entries. The last test
 * covers refusals, where the failure record must tell a character the page lacks from broken
 * UTF-8.
 */
#include "pc/cp437.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Cp437, GlyphsMapToTheirCodes) {
    struct Row {
        const char* utf8;
        uint8_t code;
    };
    const Row rows[] = {
        {"☺", 0x01}, {"♪", 0x0D}, {"▼", 0x1F},      {"⌂", 0x7F}, {"Ç", 0x80}, {"é", 0x82},
        {"ÿ", 0x98}, {"₧", 0x9E}, {"ƒ", 0x9F},      {"░", 0xB0}, {"│", 0xB3}, {"╔", 0xC9},
        {"═", 0xCD}, {"█", 0xDB}, {"α", 0xE0},      {"ß", 0xE1}, {"µ", 0xE6}, {"∩", 0xEF},
        {"√", 0xFB}, {"■", 0xFE}, {"\u00A0", 0xFF},
    };
    for (const Row& row : rows) {
        std::optional<std::string> bytes = cp437_from_utf8(row.utf8);
        ASSERT_TRUE(bytes) << row.utf8;
        EXPECT_EQ(*bytes, std::string(1, static_cast<char>(row.code))) << row.utf8;
        EXPECT_EQ(utf8_from_cp437(*bytes), row.utf8);
    }
}

TEST(Cp437, EveryGlyphOutsideAsciiComesBackToItsOwnCode) {
    // A glyph entered twice in the table would come back as the other code.
    for (int code = 1; code < 256; ++code) {
        // Printable ASCII is left out, but 7Fh is not: it has a glyph of its own, the house.
        if (code >= 0x20 && code < 0x7F) continue;
        EXPECT_EQ(cp437_from_unicode(unicode_from_cp437(static_cast<uint8_t>(code))), code)
            << std::hex << code;
    }
}

TEST(Cp437, AsciiIsItselfAndAliasesShareAGlyph) {
    EXPECT_EQ(cp437_from_utf8("A\r\n\x01~"), "A\r\n\x01~");
    EXPECT_EQ(cp437_from_unicode(U'\u03B2'), 0xE1);  // beta, drawn as sharp s
    EXPECT_EQ(cp437_from_unicode(U'\u2126'), 0xEA);  // ohm sign, as omega
}

TEST(Cp437, RefusesWhatTheCodePageLacksAndBrokenUtf8) {
    Cp437Failure failure;
    EXPECT_FALSE(cp437_from_utf8("price 5€", &failure));
    EXPECT_EQ(failure.kind, Cp437Failure::Kind::kMissing);
    EXPECT_EQ(failure.unicode, U'\u20AC');
    EXPECT_EQ(failure.text(), "€ (U+20AC)");
    for (const char* broken :
         {"\xC3", "\x80", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x95"}) {
        // The record is reset to the other kind, so kMalformed must come from this call and not
        // from the one before.
        failure = {Cp437Failure::Kind::kMissing, U'x'};
        EXPECT_FALSE(cp437_from_utf8(broken, &failure)) << broken;
        EXPECT_EQ(failure.kind, Cp437Failure::Kind::kMalformed) << broken;
        EXPECT_EQ(failure.text(), "malformed UTF-8");
    }
}

}  // namespace
}  // namespace pc
