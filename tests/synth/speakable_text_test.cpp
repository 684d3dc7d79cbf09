#include "synth/speakable_text.h"

#include <gtest/gtest.h>

namespace synth {
namespace {

TEST(SpeakableText, ThePcsBytesBecomeTheCharactersItShowsAndControlsBlanks) {
    struct Case {
        std::string_view pc_bytes;
        std::string_view utf8;
    };
    // Octal escapes, which end after three digits: "\220COLE" is ÉCOLE.
    const Case cases[] = {
        {"plain words, 42!", "plain words, 42!"},
        {"caf\202 na\213ve Z\201rich", "café naïve Zürich"},
        {"\220COLE \245and\243", "ÉCOLE Ñandú"},
        {"\315\263\341", "═│ß"},
        {"a\001\005b\030\177c\r", "a  b  c "},
    };
    for (const Case& c : cases) EXPECT_EQ(speakable_text(c.pc_bytes), c.utf8) << c.utf8;
}

}  // namespace
}  // namespace synth
