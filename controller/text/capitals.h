#pragma once
// Capitals and acronyms in running text.

#include <string_view>

namespace controller {

inline constexpr std::string_view kCapWord = "  cap  ";
inline constexpr std::string_view kCapCapCapWord = "  cap  cap  cap  ";

}  // namespace controller
