/*
 * Appends characters at speech_write_pos, which stays in TextState between calls, so a text can be
 * built from many pieces. speech_terminate then turns the position into speech_length for the
 * sender. It leaves the position where it is, so a new text needs it set to 0 first.
 */
#include "controller/text/speech_buffer.h"

#include <algorithm>

namespace controller {

void speech_wrap_check(TextState& text) {
    // Position 1024 is still valid, since the array has two bytes beyond the 1024.
    if (text.speech_write_pos < 0 || text.speech_write_pos > kSpeechBufferSize)
        text.speech_write_pos = 0;
}

void speech_store(TextState& text, uint8_t c) {
    speech_wrap_check(text);
    text.speech_buffer[static_cast<size_t>(text.speech_write_pos)] = c;
    ++text.speech_write_pos;
    speech_wrap_check(text);
}

void speech_store_text(TextState& text, std::span<const uint8_t> characters) {
    // The buffer takes at most 1025 characters before a wrap (positions 0 to
    // 1024); nothing the rules add is that long, but keep the tail if it were.
    constexpr size_t kRoom = kSpeechBufferSize + 1;
    if (characters.size() > kRoom) characters = characters.last(kRoom);
    speech_wrap_check(text);
    // At position 1020 an 8-character word would need 1028 places, so it goes to 0 to 7; at 1017
    // it just fits.
    if (static_cast<size_t>(text.speech_write_pos) + characters.size() > kRoom)
        text.speech_write_pos = 0;
    std::copy(characters.begin(), characters.end(),
              text.speech_buffer.begin() + text.speech_write_pos);
    text.speech_write_pos = static_cast<int16_t>(text.speech_write_pos + characters.size());
    speech_wrap_check(text);
}

void speech_store_text(TextState& text, std::string_view characters) {
    speech_store_text(text,
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(characters.data()),
                                               characters.size()));
}

void speech_terminate(TextState& text) {
    speech_wrap_check(text);
    const auto end = static_cast<size_t>(text.speech_write_pos);
    // The wrap check keeps end at 1024 or less, so end + 1 stays within the array.
    text.speech_buffer[end] = 0;
    text.speech_length = static_cast<uint16_t>(end);
    text.speech_buffer[end + 1] = 0;
}

}  // namespace controller
