/*
 * Draws a frame by sending only what differs from shown_, the record of what is on the screen.
 * present first scrolls, if the text moved, so that moved rows can match again, then rewrites the
 * changed runs and places the cursor last. Each output call needs the same change made to shown_
 * or the cursor fields, or later frames would skip cells that are wrong. clear has to run first to
 * make the record true.
 */
#include "apps/edit/screen.h"

#include <cstdlib>

namespace apps::edit {

namespace {
// Has to equal what a BIOS scroll with kTextAttribute leaves behind, as it stands for those cells
// in shown_.
constexpr Cell kBlankCell{};
}  // namespace

void ScreenWriter::clear() {
    output_.scroll(0, kScreenRows - 1, 0, kTextAttribute);
    for (Row& row : shown_.rows) row.fill(kBlankCell);
    // The BIOS scroll leaves the cursor where it was.
    cursor_row_ = cursor_column_ = -1;
    // No position equals -1, so this move is sent for sure.
    move_cursor(0, 0);
    shown_.cursor_row = shown_.cursor_column = 0;
}

void ScreenWriter::present(const Frame& frame, int text_shift) {
    // A shift of kTextRows or more leaves no row to reuse; update_row then redraws what differs.
    if (text_shift != 0 && std::abs(text_shift) < kTextRows) scroll_text(text_shift);
    for (int row = 0; row < kScreenRows; ++row)
        update_row(row, frame.rows[static_cast<size_t>(row)]);
    move_cursor(frame.cursor_row, frame.cursor_column);
    shown_.cursor_row = frame.cursor_row;
    shown_.cursor_column = frame.cursor_column;
}

void ScreenWriter::scroll_text(int lines) {
    output_.scroll(0, kTextRows - 1, lines, kTextAttribute);
    auto& rows = shown_.rows;
    if (lines > 0) {
        for (int row = 0; row + lines < kTextRows; ++row)
            rows[static_cast<size_t>(row)] = rows[static_cast<size_t>(row + lines)];
        for (int row = kTextRows - lines; row < kTextRows; ++row)
            rows[static_cast<size_t>(row)].fill(kBlankCell);
    } else {
        int down = -lines;
        // Bottom row first, so that each row is copied before it is overwritten.
        for (int row = kTextRows - 1; row - down >= 0; --row)
            rows[static_cast<size_t>(row)] = rows[static_cast<size_t>(row - down)];
        for (int row = 0; row < down; ++row) rows[static_cast<size_t>(row)].fill(kBlankCell);
    }
}

void ScreenWriter::move_cursor(int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    output_.set_cursor(row, column);
    cursor_row_ = row;
    cursor_column_ = column;
}

void ScreenWriter::update_row(int row, const Row& wanted) {
    Row& shown = shown_.rows[static_cast<size_t>(row)];
    int column = 0;
    while (column < kScreenColumns) {
        Cell cell = wanted[static_cast<size_t>(column)];
        if (shown[static_cast<size_t>(column)] == cell) {
            ++column;
            continue;
        }
        // A run of changed cells that all hold the same character and attribute.
        int end = column + 1;
        // With abbb shown and aaab wanted, column 0 is skipped and one write of count 2 covers
        // columns 1 and 2.
        while (end < kScreenColumns && wanted[static_cast<size_t>(end)] == cell &&
               shown[static_cast<size_t>(end)] != cell)
            ++end;
        move_cursor(row, column);
        output_.write(cell, end - column);
        for (int at = column; at < end; ++at) shown[static_cast<size_t>(at)] = cell;
        column = end;
    }
}

}  // namespace apps::edit
