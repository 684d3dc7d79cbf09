#pragma once
// The speaking end of the text pipeline: the speech buffer to the
// synthesizer, a text range spoken in full (with its forms for a single
// character, for spelling and for a typed word in capitals), and one typed
// key spoken by its character or its name.

#include <cstdint>

namespace controller {

struct TextPart;

// Sends speech_buffer (speech_length characters, or up to the first code 0
// when it is 0) and ends the utterance with a carriage return. While the
// synthesizer holds the line (XOFF) it waits; an interruptible send gives up
// there as soon as a key is waiting, without the carriage return. Speech
// switched off stops it the same way. speech_length is 0 afterwards.
void send_speech_buffer(TextPart& resident, bool interruptible);

// Speaks the text range on a voice channel (0 speech pad, 1 keyboard, other
// screen). Interruptible speech first silences what is being spoken and is
// not sent at all when a key is already waiting; quiet mode makes every call
// uninterruptible.
void speak_text(TextPart& resident, int channel, bool interruptible);

// Speaks a typed character (is_character set) or the name of a key
// (code = the scan code of a key whose character is 0). Characters below 33
// but Escape, and keys not named when pressed, are heard only in help mode.
void speak_key(TextPart& resident, bool is_character, uint8_t code, int channel);

}  // namespace controller
