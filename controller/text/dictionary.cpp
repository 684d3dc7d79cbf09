#include "controller/text/dictionary.h"

#include <algorithm>

#include "controller/text/char_class.h"
#include "controller/text/text_state.h"

namespace controller {

namespace {

constexpr uint8_t kFirstPrintable = 32;

// Where the parts of a rule are: the delimiter at 0, the pattern from 1 to
// `second`, the replacement from `second` + 1 to `third`.
struct RuleShape {
    size_t second = 0;
    size_t third = 0;
};

// Finds the second and third delimiters in an upper-cased rule. Delimiters are
// found after the conversion, so a letter delimiter also ends the rule at its
// other case: what is stored is then exactly what is matched.
bool rule_shape(std::span<const uint8_t> rule, RuleShape& shape) {
    if (rule.empty()) return false;
    const uint8_t delimiter = to_upper(rule[0]);
    size_t found = 0;
    for (size_t i = 1; i < rule.size(); ++i) {
        if (to_upper(rule[i]) != delimiter) continue;
        if (++found == 1) {
            shape.second = i;
        } else {
            shape.third = i;
            return true;
        }
    }
    return false;
}

RuleShape stored_shape(const Dictionary& dictionary, uint16_t offset) {
    RuleShape shape;
    const uint8_t* rule = dictionary.rule_text.data() + offset;
    const size_t limit = kRuleTextSize - offset;
    rule_shape({rule, limit}, shape);
    return shape;
}

bool slot_in_use(const Dictionary& dictionary, uint16_t slot) {
    return slot < dictionary.rule_count && dictionary.rule_table[slot] != kEmptySlot;
}

// Compares the pattern of the rule at `offset` with the text at p; on a match
// copies the replacement and records the match end.
bool rule_matches(TextState& text, uint16_t offset, uint32_t p) {
    Dictionary& dictionary = text.dictionary;
    const uint8_t* rule = dictionary.rule_text.data() + offset;
    const uint8_t delimiter = rule[0];
    const uint32_t stride = scan_stride(text);
    const uint32_t end = text.range.text_end;
    uint32_t q = p;
    size_t i = 1;
    for (;;) {
        if (to_upper(text_char(text.range, q)) != rule[i]) return false;
        ++i;
        const bool was_last = q + stride > end;
        q += stride;
        if (rule[i] == delimiter) break;
        if (was_last) return false;
    }
    const RuleShape shape = stored_shape(dictionary, offset);
    const size_t length = shape.third - shape.second - 1;
    // A control character in the replacement (the rule field takes any key)
    // would reach the synthesizer as part of its protocol: it is spoken as a
    // blank. The stored rule keeps it.
    std::replace_copy_if(
        rule + shape.second + 1, rule + shape.third, dictionary.replacement.begin(),
        [](uint8_t c) { return c < kFirstPrintable; }, uint8_t{' '});
    dictionary.replacement_length = static_cast<uint16_t>(length);
    dictionary.match_end = q;
    return true;
}

}  // namespace

DictionaryAdd dictionary_add(Dictionary& dictionary, std::span<const uint8_t> rule) {
    RuleShape shape;
    if (!rule_shape(rule, shape)) return DictionaryAdd::kNotARule;
    if (shape.second == 1) return DictionaryAdd::kNotARule;  // empty pattern
    const size_t size = shape.third + 2;                     // with the terminating byte 0
    if (size > kRuleMaxSize) return DictionaryAdd::kNotARule;
    if (dictionary.rule_count >= kRuleSlots) return DictionaryAdd::kNoRoom;

    const size_t used = size_t{dictionary.rule_text_used} + size;
    if (used == kRuleTextSize) dictionary.dictionary_full = kFlagOn;
    if (used > kRuleTextSize) return DictionaryAdd::kNoRoom;

    dictionary.rule_text_used = static_cast<uint16_t>(used);
    // rule_text_free never passes rule_text_used, so the rule fits.
    uint8_t* stored = dictionary.rule_text.data() + dictionary.rule_text_free;
    for (size_t i = 0; i <= shape.third; ++i) stored[i] = to_upper(rule[i]);
    stored[shape.third + 1] = 0;
    dictionary.rule_table[dictionary.rule_count] = dictionary.rule_text_free;
    dictionary.rule_text_free = static_cast<uint16_t>(dictionary.rule_text_free + size);
    ++dictionary.rule_count;
    if (dictionary.rule_count == kRuleSlots) dictionary.dictionary_full = kFlagOn;
    return DictionaryAdd::kStored;
}

bool dictionary_erase(Dictionary& dictionary, std::span<const uint8_t> pattern) {
    for (uint16_t slot = 0; slot < dictionary.rule_count; ++slot) {
        if (!slot_in_use(dictionary, slot)) continue;
        const uint16_t offset = dictionary.rule_table[slot];
        const uint8_t* rule = dictionary.rule_text.data() + offset;
        const RuleShape shape = stored_shape(dictionary, offset);
        const size_t length = shape.second - 1;
        if (pattern.size() != length) continue;
        if (!std::equal(pattern.begin(), pattern.end(), rule + 1,
                        [](uint8_t typed, uint8_t stored) { return to_upper(typed) == stored; }))
            continue;
        if (slot == dictionary.rule_count - 1) {
            dictionary.rule_text_free = offset;
            --dictionary.rule_count;
        }
        dictionary.rule_table[slot] = kEmptySlot;
        return true;
    }
    return false;
}

void dictionary_clear(Dictionary& dictionary) {
    dictionary.rule_table.fill(kEmptySlot);
    dictionary.rule_count = 0;
    dictionary.rule_text_free = 0;
    dictionary.rule_text_used = 0;
    dictionary.dictionary_full = 0;
}

std::span<const uint8_t> dictionary_rule(const Dictionary& dictionary, uint16_t slot) {
    if (!slot_in_use(dictionary, slot)) return {};
    const uint16_t offset = dictionary.rule_table[slot];
    const RuleShape shape = stored_shape(dictionary, offset);
    return {dictionary.rule_text.data() + offset, shape.third + 1};
}

bool dictionary_match(TextState& text, uint32_t p) {
    Dictionary& dictionary = text.dictionary;
    bool found = false;
    if (dictionary.dictionary_switch != 0 && p <= text.range.text_end) {
        for (uint16_t slot = 0; slot < dictionary.rule_count && !found; ++slot) {
            if (!slot_in_use(dictionary, slot)) continue;
            found = rule_matches(text, dictionary.rule_table[slot], p);
        }
    }
    text.handled_flag = found ? kFlagOn : 0;
    return found;
}

}  // namespace controller
