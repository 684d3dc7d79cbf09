/*
 * Moves the view through the history a screenful at a time and decides which keys the review keeps
 * from the program.
 */
#include "apps/bridge/scrollback_review.h"

#include <algorithm>

namespace apps::bridge {

namespace {

constexpr uint8_t kCtrlPageUp = 0x84;
constexpr uint8_t kCtrlPageDown = 0x76;
constexpr uint8_t kGreyMarker = 0xE0;

// Ctrl+PgUp and Ctrl+PgDn, from the keypad (character 0) or the grey keys.
bool is(pc::KeyWord key, uint8_t scan) {
    const uint8_t character = static_cast<uint8_t>(key);
    return key >> 8 == scan && (character == 0 || character == kGreyMarker);
}

}  // namespace

bool ScrollbackReview::take(pc::KeyWord key, int history, int rows) {
    if (is(key, kCtrlPageUp)) {
        // With 30 lines of history and 25 rows, two presses go to 25, then 30. Without history it
        // stays 0, yet the key is taken.
        lines_back_ = std::min(lines_back_ + rows, history);
        return true;
    }
    if (is(key, kCtrlPageDown)) {
        lines_back_ = std::max(lines_back_ - rows, 0);
        return true;
    }
    if (!active()) return false;
    lines_back_ = 0;
    return true;
}

}  // namespace apps::bridge
