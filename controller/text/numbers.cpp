/*
 * Speaks the number at scan_pos, leaving the scan after it. number_rule tries the dictionary first
 * and then picks a reading by mode; pairs_rule hands whatever is not four digits to full_rule, and
 * full_rule falls back to digit_by_digit_rule when the analysis finds the number irregular or
 * joined to other characters. Two fields of the text state steer this: number_state carries
 * "joined" over to the next number, and pairs_flavour changes how hundreds are worded during one
 * call.
 */
#include "controller/text/numbers.h"

#include <array>

#include "controller/text/char_class.h"
#include "controller/text/rules.h"
#include "controller/text/speech_buffer.h"

namespace controller {

namespace {

constexpr unsigned digit_value(uint8_t c) {
    return static_cast<unsigned>(c - '0');
}

// Groups are separated by commas. A regular number has at most 15
// significant digits with groups of three after the first, so it never
// needs more groups than this; more make the number irregular.
constexpr unsigned kMaxGroups = 8;

// For 1,234 this holds groups 2, group_digits 1 and 3, significant 4. Zeros before the first other
// digit count only as leading_zeros, so 007 has one significant digit.
struct NumberAnalysis {
    std::array<uint32_t, kMaxGroups> group_digits{};  // significant digits, group 0 first
    uint32_t groups = 1;
    uint32_t leading_zeros = 0;
    uint32_t significant = 0;
    uint32_t decimal_digits = 0;
    bool irregular = false;
    bool joined = false;
};

// Walks the number at the scan to see how it is built.
NumberAnalysis analyse_number(const TextState& text) {
    // Works on its own position and leaves scan_pos alone, because the rule chosen afterwards
    // reads the same characters again.
    NumberAnalysis number;
    const uint32_t stride = scan_stride(text);
    uint32_t position = text.scan_pos;
    bool decimals = false;
    unsigned commas_in_row = 0;
    for (;;) {
        const uint8_t c = char_at(text, position);
        if (is_digit(c)) {
            commas_in_row = 0;
            if (decimals) {
                ++number.decimal_digits;
            } else if (c == '0' && number.significant == 0) {
                ++number.leading_zeros;
            } else {
                ++number.significant;
                // Digits past the last countable group are still walked, to find out whether the
                // number is joined, but must not be written beyond the array.
                if (number.groups <= kMaxGroups) {
                    uint32_t& digits = number.group_digits[number.groups - 1];
                    ++digits;
                    if (number.groups > 1 && digits > 3) number.irregular = true;
                }
            }
        } else if (c == ' ') {
            break;
        } else if (c == ',') {
            // After decimals or bare zeros a comma cannot group: 1.5,2 and 0,5 are irregular,
            // while a comma with no digit behind it just ends the number.
            if (decimals || number.significant == 0) {
                if (is_digit(peek(text, position + stride))) number.irregular = true;
                break;
            }
            if (number.groups < UINT32_MAX) ++number.groups;
            if (number.groups > kMaxGroups) number.irregular = true;
            ++commas_in_row;
        } else if (c == '.') {
            if (!is_digit(peek(text, position + stride))) break;
            commas_in_row = 0;
            decimals = true;
        } else {
            // Anything but a digit, blank, comma or point touching the number joins it, as the
            // hyphen in 555-1234 does.
            number.joined = true;
            break;
        }
        position += stride;
        if (past_end(text, position) || commas_in_row == 2) break;
    }

    if (number.significant > kMaxSignificantDigits) number.irregular = true;
    if (number.group_digits[0] > 3 && number.groups > 1) number.irregular = true;
    // Later groups need exactly three digits. Longer ones were caught in the walk, so this finds
    // the short ones, such as 1,23.
    for (uint32_t g = 1; g < number.groups && g < kMaxGroups; ++g)
        if (number.group_digits[g] < 3) number.irregular = true;
    return number;
}

// Does not check for the end of the range; callers take only digits that were counted beforehand.
uint8_t take_digit(TextState& text) {
    const uint8_t c = char_at(text, text.scan_pos);
    advance(text);
    return c;
}

// The tens and units of a triple; `hundreds` is 0 when the triple has none.
void speak_tens(TextState& text, uint8_t hundreds, uint8_t tens, uint8_t units) {
    // With pairs_flavour 125 is spoken as 1, twenty, 5 without the hundred word, so only a zero in
    // the tens place brings it in.
    if (tens == '0') {
        // Pairs say 105 as one hundred five: the word comes where the tens are.
        if (text.pairs_flavour != 0 && hundreds != 0 && hundreds != '0')
            speech_store_text(text, kHundredWord);
        if (units != '0') speech_store(text, units);
    } else if (tens == '1') {
        speech_store_text(text, kTeenWords[digit_value(units)]);
    } else {
        speech_store_text(text, kTensWords[digit_value(tens)]);
        if (units != '0') speech_store(text, units);
    }
}

// One triple of `length` digits at the scan; `remaining` counts the digits
// still to speak, this triple's included.
void speak_triple(TextState& text, unsigned length, uint32_t remaining, uint32_t significant) {
    // A triple 000 gets no scale word: in 1,000,005 the middle group is silent. Shorter triples
    // only open a number, after its leading zeros are skipped, so they cannot be all zero.
    bool all_zero = true;
    if (length == 3) {
        const uint8_t hundreds = take_digit(text);
        const uint8_t tens = take_digit(text);
        const uint8_t units = take_digit(text);
        all_zero = hundreds == '0' && tens == '0' && units == '0';
        if (hundreds != '0') {
            speech_store(text, hundreds);
            if (text.pairs_flavour == 0) speech_store_text(text, kHundredWord);
        }
        speak_tens(text, hundreds, tens, units);
    } else if (length == 2) {
        const uint8_t tens = take_digit(text);
        const uint8_t units = take_digit(text);
        speak_tens(text, 0, tens, units);
        all_zero = false;
    } else {
        speech_store(text, take_digit(text));
        all_zero = false;
    }
    if (significant < 3 || all_zero) return;
    // For 1234567 remaining is 7, 4 and 3, which gives the indexes 2, 1 and 0.
    speech_store_text(text, kScaleWords[(remaining - 1) / 3]);
}

// The scan stays on the point, so that digit_by_digit_rule speaks it as a word before the
// decimals.
void speak_decimal_part(TextState& text) {
    if (peek(text, text.scan_pos) == '.' && is_digit(peek(text, text.scan_pos + scan_stride(text))))
        digit_by_digit_rule(text);
}

void speak_regular_number(TextState& text, const NumberAnalysis& number) {
    text.scan_pos += number.leading_zeros * scan_stride(text);
    // A number of zeros alone is spoken as a single 0, also ahead of decimals as in 0.5.
    if (number.leading_zeros > 0 && number.significant == 0) {
        speech_store(text, '0');
        speak_decimal_part(text);
        return;
    }
    uint32_t remaining = number.significant;
    for (uint32_t g = 0; g < number.groups; ++g) {
        uint32_t length = number.group_digits[g];
        // The odd digits come first: seven digits without commas split into 1, 3 and 3.
        unsigned triple = length % 3 == 0 ? 3 : length % 3;
        while (length > 0) {
            speak_triple(text, triple, remaining, number.significant);
            remaining -= triple;
            length -= triple;
            triple = 3;
        }
        if (g + 1 < number.groups) advance(text);  // the comma
    }
    speak_decimal_part(text);
}

// 1984 gives the teen word for 19, then the tens word for 8 and a 4. A pair starting with 0 speaks
// both digits, so the 05 of 1905 keeps its zero.
void speak_pair(TextState& text) {
    const uint8_t first = take_digit(text);
    const uint8_t second = take_digit(text);
    if (first == '1') {
        speech_store_text(text, kTeenWords[digit_value(second)]);
        return;
    }
    if (first == '0') speech_store(text, '0');
    speech_store_text(text, kTensWords[digit_value(first)]);
    if (second != '0' || first == '0') speech_store(text, second);
}

}  // namespace

void number_rule(TextState& text, const SettingsBlock& settings) {
    if (dictionary_match(text, text.scan_pos)) {
        store_replacement(text);
        text.scan_pos = text.dictionary.match_end;
        return;
    }
    // A digit that ends the range reads the same in every mode.
    if (past_end(text, text.scan_pos + scan_stride(text))) {
        speech_store(text, char_at(text, text.scan_pos));
        advance(text);
        return;
    }
    switch (settings.reading.numbers_mode) {
        case kNumbersFull:
            full_rule(text);
            break;
        case kNumbersDigits:
            digit_by_digit_rule(text);
            break;
        default:
            pairs_rule(text);
            break;
    }
}

// The dictionary is tried at each digit or point, and a match may consume several characters at
// once. The blank keeps the items apart.
void digit_item(TextState& text) {
    const uint8_t c = char_at(text, text.scan_pos);
    if (dictionary_match(text, text.scan_pos)) {
        store_replacement(text);
        text.scan_pos = text.dictionary.match_end;
    } else {
        if (c == '.') {
            speech_store_text(text, kPointWord);
        } else {
            speech_store(text, c);
        }
        advance(text);
    }
    speech_store(text, ' ');
}

// A comma between digits is passed on as a character, so 1,2 gives three items.
void digit_by_digit_rule(TextState& text) {
    while (!past_end(text, text.scan_pos)) {
        const uint8_t c = char_at(text, text.scan_pos);
        if (c == '.' || c == ',') {
            // Not followed by a digit, it ends the number and is left to be
            // spoken as a symbol.
            if (!is_digit(peek(text, text.scan_pos + scan_stride(text)))) return;
        } else if (!is_digit(c)) {
            return;
        }
        digit_item(text);
    }
}

void pairs_rule(TextState& text) {
    // The number before was joined to this one; full_rule then reads it digit by digit and updates
    // number_state.
    if (text.number_state != 0) {
        full_rule(text);
        return;
    }
    uint32_t leading_zeros = 0;
    unsigned significant = 0;
    // Counting stops at the fifth significant digit, which is enough to rule out pairs. A comma
    // stops it too, so 1,234 counts as one digit and goes to full_rule.
    for (uint32_t position = text.scan_pos; !past_end(text, position) && significant <= 4;
         position += scan_stride(text)) {
        const uint8_t c = char_at(text, position);
        if (!is_digit(c)) break;
        if (c == '0' && significant == 0) {
            ++leading_zeros;
        } else {
            ++significant;
        }
    }
    if (significant != 4) {
        text.pairs_flavour = 1;
        full_rule(text);
        // Reset at once, or later numbers read by full_rule would lose their hundred word.
        text.pairs_flavour = 0;
        return;
    }
    text.scan_pos += leading_zeros * scan_stride(text);
    speak_pair(text);
    speak_pair(text);
    if (peek(text, text.scan_pos) == '.') digit_by_digit_rule(text);
}

void full_rule(TextState& text) {
    const NumberAnalysis number = analyse_number(text);
    // In 555-1234 the first part is joined and sets number_state to 1; the second is read as
    // digits because of it and, not being joined itself, sets it back to 0.
    if (number.irregular || number.joined || text.number_state != 0) {
        digit_by_digit_rule(text);
        text.number_state = number.joined ? 1 : 0;
        return;
    }
    speak_regular_number(text, number);
    text.number_state = 0;
}

}  // namespace controller
