#include "controller/text/capitals.h"

#include "controller/text/char_class.h"
#include "controller/text/rules.h"
#include "controller/text/speech_buffer.h"

namespace controller {

namespace {

// The letters from `first` up to, not including, `end`, unchanged.
void store_letters(TextState& text, uint32_t first, uint32_t end) {
    for (uint32_t position = first; position < end; position += scan_stride(text))
        speech_store(text, char_at(text, position));
}

// Spells an all-capital word letter by letter.
void spell_acronym(TextState& text, uint32_t end) {
    for (; text.scan_pos < end; advance(text)) {
        speech_store(text, char_at(text, text.scan_pos));
        speech_store(text, ' ');
    }
}

}  // namespace

void letter_run_rule(TextState& text, const SettingsBlock& settings) {
    const uint8_t c = char_at(text, text.scan_pos);
    const int allowed = int{settings.general.repeat_filter} - 1;
    int copies = 0;
    advance(text);
    while (!past_end(text, text.scan_pos) && char_at(text, text.scan_pos) == c) {
        if (copies < allowed) {
            speech_store(text, c);
            ++copies;
        }
        advance(text);
    }
    // The word rule starts on the run's last letter, which it speaks itself.
    text.scan_pos -= scan_stride(text);
}

void word_rule(TextState& text, const SettingsBlock& settings) {
    const uint32_t start = text.scan_pos;
    uint32_t end = start;
    unsigned letters = 0;
    unsigned capitals = 0;
    for (; !past_end(text, end) && is_letter(char_at(text, end)); end += scan_stride(text)) {
        ++letters;
        if (is_capital(char_at(text, end))) ++capitals;
    }
    const uint8_t case_mode = settings.reading.case_mode;

    if (capitals == letters) {
        if (text.word_echo_marker != 0 &&
            settings.general.keyboard_echo_mode == kKeyboardEchoWords) {
            // A typed word in capitals: the whole utterance goes out in the
            // raised capital voice instead.
            text.word_echo_marker = 3;
        } else if (settings.reading.acronym_spelling == kAcronymsOn) {
            spell_acronym(text, end);
            return;
        } else if (case_mode == kCaseFull) {
            speech_store_text(text, kCapWord);
            if (letters > 1) speech_store_text(text, kCapWord);
        }
    } else if (case_mode == kCaseFull && text.menu_open == 0 && capitals > 0) {
        const bool only_first = capitals == 1 && is_capital(char_at(text, start));
        speech_store_text(text, only_first ? kCapWord : kCapCapCapWord);
    }

    if (!dictionary_match(text, start)) {
        store_letters(text, start, end);
        text.scan_pos = end;
        return;
    }
    store_replacement(text);
    const uint32_t match_end = text.dictionary.match_end;
    if (match_end < end) {
        store_letters(text, match_end, end);
        text.scan_pos = end;
    } else {
        // A pattern may run on over blanks and punctuation.
        text.scan_pos = match_end;
    }
}

}  // namespace controller
