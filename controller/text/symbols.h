#pragma once
// Symbols and punctuation: which characters are spoken at each symbol level
// (the class table) and how a run of them is spoken.

#include <string_view>

namespace controller {

// What a character outside the printable range is announced as in a word or
// a character the user asked for.
inline constexpr std::string_view kGraphicWord = " graphic ";

}  // namespace controller
