/*
 * Turns one character into its spoken form in the speech buffer. Each form restarts the buffer,
 * stores its text and terminates it, so a caller must send one form before asking for the next.
 * The raised voice is merely reported in the return value; the caller switches it.
 */
#include "controller/text/spelling.h"

#include "controller/machine/settings_block.h"
#include "controller/text/char_class.h"
#include "controller/text/speech_buffer.h"
#include "controller/text/symbols.h"

namespace controller {

namespace {

// Codes outside printable ASCII are announced as graphics, except the code
// page's letters, which are spoken as the letters they are.
constexpr bool is_graphic(uint8_t c) {
    // Code 127 is not a graphic and is stored as it is.
    return (c < 32 || c > 127) && !is_letter(c);
}

constexpr bool phonetic_words_are_eight_characters() {
    for (const auto& entry : phonetic_table) {
        for (size_t i = 0; i < 8; ++i)
            if (entry[i] == 0) return false;
        if (entry[8] != 0) return false;
    }
    return true;
}
// phonetic_form copies exactly eight characters, so a shorter word would put codes 0 inside the
// text.
static_assert(phonetic_words_are_eight_characters());

void start_form(TextState& text) {
    text.speech_write_pos = 0;
}

void store_decimal(TextState& text, uint8_t value) {
    if (value >= 100) speech_store(text, static_cast<uint8_t>('0' + value / 100));
    // The test is on the whole value, so an inner zero is kept: 205 gives 2, then 20 % 10 = 0,
    // then 5, while 7 gives one digit.
    if (value >= 10) speech_store(text, static_cast<uint8_t>('0' + value / 10 % 10));
    speech_store(text, static_cast<uint8_t>('0' + value % 10));
}

FormVoice store_capital_or_character(TextState& text, uint8_t c, uint8_t case_mode) {
    speech_store(text, c);
    return is_capital(c) && case_mode != kCaseOff ? FormVoice::kRaisedCapital : FormVoice::kNormal;
}

}  // namespace

void phonetic_form(TextState& text, uint8_t c) {
    start_form(text);
    if (is_ascii_letter(c)) {
        // The ASCII test keeps the index within 0..25: 'c' becomes 'C' - 'A' = 2, "charlie ".
        // Other letters of the code page are stored unchanged below.
        const auto& word = phonetic_table[to_upper(c) - 'A'];
        speech_store_text(text, std::string_view(word.data(), 8));
    } else if (is_graphic(c)) {
        speech_store_text(text, kGraphicWord);
        // This form alone adds the code: 7 is stored as " graphic 7".
        store_decimal(text, c);
    } else {
        speech_store(text, c);
    }
    speech_terminate(text);
}

FormVoice single_character_form(TextState& text, uint8_t c, uint8_t case_mode) {
    // Discards what normalize_text stored; speak_single_character comes here when handled_flag
    // stayed clear.
    start_form(text);
    FormVoice voice = FormVoice::kNormal;
    if (is_graphic(c)) {
        speech_store_text(text, kGraphicAlone);
    } else if (c == ' ') {
        speech_store_text(text, kSpaceWord);
    } else {
        voice = store_capital_or_character(text, c, case_mode);
    }
    speech_terminate(text);
    return voice;
}

FormVoice spell_character_form(TextState& text, uint8_t c, uint8_t case_mode) {
    start_form(text);
    FormVoice voice = FormVoice::kNormal;
    if (is_graphic(c)) {
        speech_store_text(text, kGraphicWord);
    } else {
        // A blank is stored as a blank here, not as the word for it.
        voice = store_capital_or_character(text, c, case_mode);
    }
    speech_terminate(text);
    return voice;
}

}  // namespace controller
