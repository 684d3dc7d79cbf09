#pragma once
// What a host speech engine reads: UTF-8. The controller sends the PC's
// bytes, code page 437 (0x82 is é), so every engine's sink decodes them
// first. A real synthesizer on a serial line gets the bytes as they are.

#include <string>
#include <string_view>

namespace synth {

// The PC's bytes as UTF-8, each as the character the PC shows for it;
// control characters, which a synthesizer takes as commands, as blanks.
std::string speakable_text(std::string_view pc_bytes);

}  // namespace synth
