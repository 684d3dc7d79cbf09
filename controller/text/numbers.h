#pragma once
// Number words. The synthesizer says single digits itself; these words give
// it tens, teens, hundreds and scales. Their blanks are part of the words.

#include <array>
#include <string_view>

namespace controller {

// Indexed by the tens digit; 0 and 1 have no tens word.
inline constexpr std::array<std::string_view, 10> kTensWords = {
    "",         "",         "  twenty ",  "  thirty ", "  fourty ",
    "  fifty ", "  sixty ", "  seventy ", "  eighty ", "  nine tee ",
};

// Indexed by the value minus 10.
inline constexpr std::array<std::string_view, 10> kTeenWords = {
    "  ten ",     "  eleven ",  "  twelve ",    "  thirteen ", "  fourteen ",
    "  fifteen ", "  sixteen ", "  seventeen ", "  eighteen ", "  nine teen ",
};

// Indexed by (digits still to speak - 1) / 3.
inline constexpr std::array<std::string_view, 5> kScaleWords = {
    " ", "  thousand ", "  million ", "  billion ", "  trillion ",
};

inline constexpr std::string_view kHundredWord = " hundred ";
inline constexpr std::string_view kPointWord = " point";

// More significant digits than the scale words reach make a number irregular.
inline constexpr unsigned kMaxSignificantDigits = 15;

}  // namespace controller
