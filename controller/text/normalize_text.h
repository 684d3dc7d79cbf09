#pragma once
// The speak-text pipeline's normaliser: the text range in, the speakable text
// in speech_buffer out.
//
// speak_text builds on it: for a range of one character it uses
// phonetic_form when phonetic_flag is set, else clears handled_flag, runs
// normalize_text and falls back to single_character_form when nothing set the
// flag; with spell_flag it sends spell_character_form of each character; and
// after normalize_text a word_echo_marker of 3 asks for the raised capital
// voice (spelling.h).

#include "controller/machine/settings_block.h"
#include "controller/text/text_state.h"

namespace controller {

// Normalises text.range into text.speech_buffer with the rules for blanks,
// symbols, numbers, letters and the dictionary; ends the text with two codes
// 0, sets speech_length and leaves range.text_start past the text.
void normalize_text(TextState& text, const SettingsBlock& settings);

}  // namespace controller
