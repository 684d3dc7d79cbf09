#include "synth/speakable_text.h"

#include <gtest/gtest.h>

namespace synth {
namespace {

TEST(SpeakableText, ThePcsBytesBecomeTheCharactersItShowsAndControlsBlanks) {
    struct Case {
        std::string_view pc_bytes;
        std::string_view utf8;
    };
    const Case cases[] = {
        {"plain words, 42!", "plain words, 42!"},
        {"caf\x82 na\x8Bve Z\x81rich", "café naïve Zürich"},
        {"\x90" "COLE \xA5" "and\xA3", "ÉCOLE Ñandú"},
        {"\xCD\xB3\xE1", "═│ß"},
        {"a\x01\x05" "b\x18\x7F" "c\r", "a  b  c "},
    };
    for (const Case& c : cases) EXPECT_EQ(speakable_text(c.pc_bytes), c.utf8) << c.utf8;
}

}  // namespace
}  // namespace synth
