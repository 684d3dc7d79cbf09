#pragma once
// The host terminal's clipboard, set with OSC 52: ESC ] 52 ; c ; the text
// in base64, BEL.

#include <string>
#include <string_view>

namespace host {

std::string base64(std::string_view bytes);
std::string clipboard_sequence(std::string_view text);

}  // namespace host
