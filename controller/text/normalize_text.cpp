/*
 * Turns the text range into speakable text: the class of the character at scan_pos picks a rule,
 * which stores its output and moves scan_pos past what it consumed. The loop itself advances only
 * in the default case, so a rule that stood still would hang it.
 */
#include "controller/text/normalize_text.h"

#include "controller/text/char_class.h"
#include "controller/text/rules.h"
#include "controller/text/speech_buffer.h"

namespace controller {

void normalize_text(TextState& text, const SettingsBlock& settings) {
    text.speech_write_pos = 0;
    text.scan_pos = text.range.text_start;
    text.scan_end = text.range.text_end;
    text.repeat_count = 0;
    text.remembered_symbol = 0;
    const uint8_t level = settings.general.symbol_level;

    while (!past_end(text, text.scan_pos)) {
        switch (char_class(level, char_at(text, text.scan_pos))) {
            case kClassLetter:
                text.remembered_symbol = 0;
                // Letters end a joined number. Symbols and blanks keep number_state, so in
                // 555-1234 the second half is still read digit by digit.
                text.number_state = 0;
                letter_run_rule(text, settings);
                word_rule(text, settings);
                break;
            case kClassDigit:
                text.remembered_symbol = 0;
                number_rule(text, settings);
                break;
            case kClassSymbol:
                // Only this case keeps remembered_symbol, so it lasts from one symbol to the next.
                symbol_run_rule(text, settings);
                break;
            case kClassBlank:
                text.remembered_symbol = 0;
                blank_rule(text, settings);
                break;
            default:
                text.remembered_symbol = 0;
                advance(text);
                break;
        }
    }

    speech_terminate(text);
    text.number_state = 0;
    text.range.text_start = text.scan_pos;
}

// With pause_length 3 two blanks become six; with 0 they are consumed silently.
void blank_rule(TextState& text, const SettingsBlock& settings) {
    const uint8_t level = settings.general.symbol_level;
    while (!past_end(text, text.scan_pos) &&
           char_class(level, char_at(text, text.scan_pos)) == kClassBlank) {
        // Longer pauses between words: the synthesizer pauses per blank.
        for (unsigned i = 0; i < settings.general.pause_length; ++i) speech_store(text, ' ');
        advance(text);
    }
}

// Call straight after a successful dictionary_match. scan_pos stays put; the caller moves it to
// match_end.
void store_replacement(TextState& text) {
    const Dictionary& dictionary = text.dictionary;
    speech_store_text(text, std::span<const uint8_t>(dictionary.replacement.data(),
                                                     dictionary.replacement_length));
}

}  // namespace controller
