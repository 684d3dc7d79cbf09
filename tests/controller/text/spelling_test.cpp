// Single characters: the phonetic alphabet, a character spoken alone, and a
// character of a spelled text.

#include "controller/text/spelling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/controller/text/text_test_support.h"

namespace controller {
namespace {

using testing::spoken;

// Checks the three routines that turn one character into speech text: the phonetic form, the form
// of a character spoken alone and its form within a spelled text. Small helpers give each call a
// fresh TextState, so nothing carries over between checks, and read back the stored text by its
// length. For the last two they also return the voice the routine chose, since a capital differs
// from a small letter in voice and not in added words.
std::string phonetic(uint8_t c) {
    auto text = std::make_unique<TextState>();
    phonetic_form(*text, c);
    // speech_length leaves out the closing zero, which has to follow the last character directly.
    EXPECT_EQ(text->speech_buffer[text->speech_length], 0);
    return spoken(*text);
}

// Case makes no difference, and words are padded with blanks to eight characters: "able" gets
// four, while "november" fills the field. Digits and punctuation stand for themselves; control
// codes and graphics are named with their decimal code, so 0xE1 gives 225.
TEST(PhoneticForm, LettersDigitsAndGraphics) {
    EXPECT_EQ(phonetic('f'), "fox trot");
    EXPECT_EQ(phonetic('F'), "fox trot");
    EXPECT_EQ(phonetic('a'), "able    ");
    EXPECT_EQ(phonetic('N'), "november");
    EXPECT_EQ(phonetic('z'), "zebra   ");
    EXPECT_EQ(phonetic('7'), "7");
    EXPECT_EQ(phonetic('!'), "!");
    EXPECT_EQ(phonetic(179), " graphic 179");
    EXPECT_EQ(phonetic(205), " graphic 205");
    EXPECT_EQ(phonetic(9), " graphic 9");
    EXPECT_EQ(phonetic(0), " graphic 0");
    // The code page's letters have no phonetic word: the letter itself.
    EXPECT_EQ(phonetic(0xA5), "\xA5");  // Ñ
    EXPECT_EQ(phonetic(0x82), "\x82");  // é
    EXPECT_EQ(phonetic(0xE1), " graphic 225");
}

TEST(PhoneticTable, EveryLetterHasItsWord) {
    const char* words[] = {"able",   "baker",    "charlie", "delta",   "echo",   "fox trot",
                           "golf",   "hotel",    "india",   "jericho", "kappa",  "lima",
                           "mike",   "november", "oscar",   "pappa",   "quebec", "romeo",
                           "sierra", "tango",    "unicorn", "victor",  "whisky", "xray",
                           "yankee", "zebra"};
    for (int i = 0; i < 26; ++i) {
        std::string expected = words[i];
        expected.resize(8, ' ');
        // The row is read as a C string, so it needs a zero right after its eight characters.
        // Without one, "fox trot" would run on into whatever follows.
        EXPECT_EQ(std::string(phonetic_table[i].data()), expected) << char('A' + i);
    }
}

struct Form {
    std::string text;
    FormVoice voice;
};

// The text as spoken alone, with the voice chosen for it; case_mode affects only the voice in
// these tests.
Form alone(uint8_t c, uint8_t case_mode) {
    auto text = std::make_unique<TextState>();
    const FormVoice voice = single_character_form(*text, c, case_mode);
    return {spoken(*text), voice};
}

// The same for a character within a spelled text, so that the two forms can be compared.
Form spelled(uint8_t c, uint8_t case_mode) {
    auto text = std::make_unique<TextState>();
    const FormVoice voice = spell_character_form(*text, c, case_mode);
    return {spoken(*text), voice};
}

TEST(SingleCharacterForm, BlankGraphicCapitalAndOthers) {
    EXPECT_EQ(alone(' ', kCaseSpell).text, " space ");
    EXPECT_EQ(alone(200, kCaseSpell).text, " graphic");
    EXPECT_EQ(alone(1, kCaseSpell).text, " graphic");
    EXPECT_EQ(alone('!', kCaseSpell).text, "!");
    EXPECT_EQ(alone('!', kCaseSpell).voice, FormVoice::kNormal);

    // Both modes raise a capital; only kCaseOff leaves it in the normal voice.
    for (uint8_t mode : {kCaseSpell, kCaseFull}) {
        EXPECT_EQ(alone('H', mode).text, "H");
        EXPECT_EQ(alone('H', mode).voice, FormVoice::kRaisedCapital);
    }
    EXPECT_EQ(alone('H', kCaseOff).voice, FormVoice::kNormal);
    EXPECT_EQ(alone('h', kCaseFull).voice, FormVoice::kNormal);

    // The code page's letters: the letter, É and Ñ as capitals.
    EXPECT_EQ(alone(0x82, kCaseSpell).text, "\x82");
    EXPECT_EQ(alone(0x82, kCaseSpell).voice, FormVoice::kNormal);
    EXPECT_EQ(alone(0x90, kCaseSpell).text, "\x90");
    EXPECT_EQ(alone(0x90, kCaseSpell).voice, FormVoice::kRaisedCapital);
    EXPECT_EQ(alone(0xA5, kCaseOff).voice, FormVoice::kNormal);
    EXPECT_EQ(alone(0x9B, kCaseSpell).text, " graphic");  // the cent sign
}

// Two results differ from the form spoken alone: a graphic keeps a blank at its end, and a blank
// stays a bare blank where the other form says " space ". Capitals follow the same rule in both,
// including 0xA5, while 0xA3, a small letter of the code page, keeps the normal voice.
TEST(SpellCharacterForm, GraphicKeepsItsTrailingBlank) {
    EXPECT_EQ(spelled(205, kCaseSpell).text, " graphic ");
    EXPECT_EQ(spelled(' ', kCaseSpell).text, " ");
    EXPECT_EQ(spelled('A', kCaseSpell).voice, FormVoice::kRaisedCapital);
    EXPECT_EQ(spelled('A', kCaseOff).voice, FormVoice::kNormal);
    EXPECT_EQ(spelled('a', kCaseFull).text, "a");
    EXPECT_EQ(spelled('a', kCaseFull).voice, FormVoice::kNormal);
    EXPECT_EQ(spelled(0xA5, kCaseSpell).text, "\xA5");
    EXPECT_EQ(spelled(0xA5, kCaseSpell).voice, FormVoice::kRaisedCapital);
    EXPECT_EQ(spelled(0xA3, kCaseSpell).text, "\xA3");
    EXPECT_EQ(spelled(0xA3, kCaseSpell).voice, FormVoice::kNormal);
}

}  // namespace
}  // namespace controller
