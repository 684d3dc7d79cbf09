#pragma once
// The pronunciation dictionary: rules of the form d pattern d replacement d,
// stored upper case one after another, matched as prefixes of the text.

#include <array>
#include <cstdint>
#include <span>

namespace controller {

struct TextState;

inline constexpr uint16_t kRuleSlots = 1000;
inline constexpr uint16_t kRuleTextSize = 4096;
inline constexpr uint16_t kReplacementSize = 256;
// The longest rule, terminator included: a dictionary file line holds at most
// 255 characters, the add dialog far fewer.
inline constexpr uint16_t kRuleMaxSize = 256;
inline constexpr uint16_t kEmptySlot = 0xFFFF;

namespace detail {
constexpr std::array<uint16_t, kRuleSlots> empty_rule_table() {
    std::array<uint16_t, kRuleSlots> table{};
    table.fill(kEmptySlot);
    return table;
}
}  // namespace detail

struct Dictionary {
    // Offset of each slot's rule in rule_text, or kEmptySlot.
    std::array<uint16_t, kRuleSlots> rule_table = detail::empty_rule_table();
    uint16_t rule_count = 0;  // slots in use, emptied ones below the highest included
    std::array<uint8_t, kRuleTextSize> rule_text{};
    uint16_t rule_text_free = 0;  // offset where the next rule goes
    uint16_t rule_text_used = 0;  // bytes taken since the store was emptied; erasing keeps them
    uint8_t dictionary_full = 0;
    uint8_t dictionary_switch = 0xFF;  // 0: no rule matches

    // The result of the last successful match.
    std::array<uint8_t, kReplacementSize> replacement{};
    uint16_t replacement_length = 0;
    uint32_t match_end = 0;  // text position after the matched characters
};

enum class DictionaryAdd : uint8_t {
    kStored = 0,
    kNoRoom = 1,    // the rule text or the slots are used up
    kNotARule = 2,  // fewer than three delimiters, an empty pattern, or too long
};

DictionaryAdd dictionary_add(Dictionary& dictionary, std::span<const uint8_t> rule);
// Erases the first rule whose pattern is exactly `pattern` (without delimiters).
bool dictionary_erase(Dictionary& dictionary, std::span<const uint8_t> pattern);
void dictionary_clear(Dictionary& dictionary);
// A slot's stored rule up to and including its third delimiter; empty for an
// empty slot or one past rule_count.
std::span<const uint8_t> dictionary_rule(const Dictionary& dictionary, uint16_t slot);

// Tries the rules in slot order at position p of the text range. On a match
// the replacement and match_end are set. Sets the handled flag to the result.
bool dictionary_match(TextState& text, uint32_t p);

}  // namespace controller
