#pragma once
// The speak-text pipeline's normaliser: the text range in, the speakable text
// in speech_buffer out.

#include "controller/settings/settings_block.h"
#include "controller/text/text_state.h"

namespace controller {

// Normalises text.range into text.speech_buffer with the rules for blanks,
// symbols, numbers, letters and the dictionary; ends the text with two codes
// 0, sets speech_length and leaves range.text_start past the text.
void normalize_text(TextState& text, const SettingsBlock& settings);

}  // namespace controller
