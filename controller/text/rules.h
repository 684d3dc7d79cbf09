#pragma once
// The rules that normalize_text dispatches to, one per kind of character.
// Each starts with the scan on a character of its kind and leaves the scan
// past what it consumed, having stored the spoken form in the speech buffer.

#include "controller/machine/settings_block.h"
#include "controller/text/text_state.h"

namespace controller {

// Blanks: each becomes pause_length blanks.
void blank_rule(TextState& text, const SettingsBlock& settings);

// Symbols: a run of symbols, cut by the repeat filter, or a '.' that starts a
// decimal fraction.
void symbol_run_rule(TextState& text, const SettingsBlock& settings);
void symbol_emit(TextState& text, uint8_t c);

// Numbers.
void number_rule(TextState& text, const SettingsBlock& settings);
void digit_item(TextState& text);
void digit_by_digit_rule(TextState& text);
void pairs_rule(TextState& text);
void full_rule(TextState& text);

// Letters: the repeated first letter of a word, then the word.
void letter_run_rule(TextState& text, const SettingsBlock& settings);
void word_rule(TextState& text, const SettingsBlock& settings);

// Stores the replacement of the last dictionary match.
void store_replacement(TextState& text);

}  // namespace controller
