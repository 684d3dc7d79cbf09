#pragma once
// Storing into the speech buffer. Every store keeps the write position within
// the buffer: past 1024 characters it starts again at 0, so that an over-long
// text speaks its tail.

#include <cstdint>
#include <span>
#include <string_view>

#include "controller/text/text_state.h"

namespace controller {

void speech_wrap_check(TextState& text);
void speech_store(TextState& text, uint8_t c);
// An addition of several characters (an announcement, a number word, a
// replacement) that would run past the buffer starts the tail at 0 instead
// of being split.
void speech_store_text(TextState& text, std::span<const uint8_t> characters);
void speech_store_text(TextState& text, std::string_view characters);
// Ends the text with two codes 0 and sets speech_length to its length.
void speech_terminate(TextState& text);

}  // namespace controller
