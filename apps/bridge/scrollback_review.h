#pragma once
// Reviewing the lines the program's terminal scrolled off its top. Ctrl+
// PgUp shows the screenful before the one shown, Ctrl+PgDn the one after;
// any other key that reaches the bridge while the review is on returns to
// the live screen. The program sees none of these keys.

#include <cstdint>

#include "pc/bios_keyboard.h"

namespace apps::bridge {

class ScrollbackReview {
public:
    // Whether `key` was the review's (taken from the program): a
    // scrollback key, or any key while a review is on. `history` is how
    // many lines the terminal keeps above its screen of `rows`.
    bool take(pc::KeyWord key, int history, int rows);

    bool active() const { return lines_back_ > 0; }
    // How far the shown screen is above the live one, in lines.
    int lines_back() const { return lines_back_; }
    // The line shown in `row`: 0 to history - 1 a line of the history,
    // history and on a row of the live screen (history + its row).
    int line_in_row(int row, int history) const { return history - lines_back_ + row; }

private:
    int lines_back_ = 0;
};

}  // namespace apps::bridge
