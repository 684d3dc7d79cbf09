#pragma once
// The string search: a text of up to 30 characters found on the screen
// inside one frame, forward or backward, without regard to the case of the
// letters a to z. The YARO cursor goes one column into the match and the
// word there is said.

#include <array>
#include <cstdint>
#include <string_view>

namespace controller {

struct ReviewPart;

inline constexpr int kSearchStringSize = 50;
inline constexpr int kSearchStringMaximum = 30;  // what the Find field takes

struct StringSearchState {
    // The Find field's default: the last string typed, at first one blank.
    std::array<char, kSearchStringSize> previous_search_string{' ', '\0'};
};

void string_search(ReviewPart& resident, std::string_view text, uint8_t start, uint8_t direction,
                   uint8_t frame);

}  // namespace controller
