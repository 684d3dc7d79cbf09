/*
 * Speaks a run of symbols, limiting how often the same one is repeated. The dictionary is tried
 * first at each position, and what it does not match goes to symbol_emit. The last symbol and its
 * count are kept in TextState.
 */
#include "controller/text/symbols.h"

#include "controller/text/char_class.h"
#include "controller/text/rules.h"
#include "controller/text/speech_buffer.h"

namespace controller {

void symbol_run_rule(TextState& text, const SettingsBlock& settings) {
    const uint8_t level = settings.general.symbol_level;
    const unsigned filter = settings.general.repeat_filter;
    if (char_at(text, text.scan_pos) == '.' &&
        is_digit(peek(text, text.scan_pos + scan_stride(text))))
        digit_by_digit_rule(text);

    while (!past_end(text, text.scan_pos) &&
           char_class(level, char_at(text, text.scan_pos)) == kClassSymbol) {
        if (dictionary_match(text, text.scan_pos)) {
            store_replacement(text);
            text.scan_pos = text.dictionary.match_end;
            text.repeat_count = 0;
            continue;
        }
        const uint8_t c = char_at(text, text.scan_pos);
        if (c == text.remembered_symbol) {
            // The count stops at its maximum; wrapping to 0 would make a very long run audible
            // again.
            if (text.repeat_count < UINT16_MAX) ++text.repeat_count;
            // With a filter of 3, "-----" is spoken three times: the first at count 0, then counts
            // 1 and 2.
            if (text.repeat_count < filter) symbol_emit(text, c);
        } else {
            text.remembered_symbol = c;
            text.repeat_count = 0;
            symbol_emit(text, c);
        }
        advance(text);
    }
}

void symbol_emit(TextState& text, uint8_t c) {
    if (c >= 32 && c <= 127) {
        // The synthesizer says the mark by its own rules once it stands alone.
        speech_store(text, c);
        speech_store(text, ' ');
        return;
    }
    if (text.graphic_announce_flag == 0) return;
    speech_store_text(text, kGraphicWord);
    // Tells speak_single_character to keep this text instead of building its own form.
    text.handled_flag = kFlagOn;
}

}  // namespace controller
