/*
 * Brings the PC's text screen to the wanted cells with video calls chosen for a screen reader that
 * hears what is written. `shown_` holds what the PC's screen has, and each step compares it with
 * the wanted screen and updates it with every call. present() first blanks, scrolls or restores in
 * bulk, then writes the echo of a typed key, the moved bar and the remaining rows, and places the
 * cursor last. Text to be heard goes out by write() at the cursor; cells to be changed quietly go
 * out by put(). The yield answer can turn the rest quiet or leave it for a later present().
 */
#include "apps/bridge/screen_mirror.h"

#include <algorithm>
#include <cstdlib>

namespace apps::bridge {

namespace {
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBlankAttribute = 0x07;
constexpr uint8_t kBackspace = 0x08;
// How often a present() asks whether to go on.
constexpr auto kYieldInterval = std::chrono::microseconds(500);
}  // namespace

ScreenMirror::ScreenMirror(VideoCalls& video, int rows, int columns)
    : video_(video), rows_(rows), columns_(columns), shown_(static_cast<size_t>(rows * columns)) {}

// A scroll by 0 lines blanks the whole band, here the full screen, and `shown_` is set to match.
void ScreenMirror::clear() {
    video_.scroll(0, rows_ - 1, 0, kBlankAttribute);
    shown_.assign(shown_.size(), PcCell{kBlank, kBlankAttribute});
}

// `wanted` must hold rows x columns cells, as it is indexed by the same positions as `shown_`.
void ScreenMirror::present(const std::vector<PcCell>& wanted, TerminalPosition cursor,
                           bool cursor_visible, const std::vector<TerminalScroll>& scrolls,
                           const std::optional<CellRun>& first, const TerminalWrites& writes,
                           const std::optional<TypedKey>& typed) {
    // Others move the hardware cursor too (a screen reader reviewing the
    // screen): where it is now is not known.
    cursor_row_ = cursor_column_ = -1;
    // Kept from before the scrolls and blanks below, so that write_row() can tell a row that ends
    // up with what it had.
    before_ = shown_;
    scrolled_in_.assign(static_cast<size_t>(rows_), 0);
    status_row_ = -1;
    // A present() that stopped early left its unwritten cells differing from `shown_`, so starting
    // again here finds them.
    if (state_ == Yield::kLater) state_ = Yield::kGoOn;
    // The first write asks, then one every interval.
    asked_ = {};
    // For a redraw, the rows that come out the same are left alone and so are not written again;
    // otherwise an erase blanks everything.
    if (writes.cleared && redraw_) {
        blank_changed_rows(wanted);
    } else if (writes.cleared) {
        blank(0, rows_ - 1);
    } else {
        // Consecutive moves of one band are one move.
        std::vector<TerminalScroll> merged;
        // Three moves of one line become one of 3, judged and sent once. A move up and the same
        // move down add up to 0, which is then skipped.
        for (const TerminalScroll& scroll : scrolls) {
            if (!merged.empty() && merged.back().top == scroll.top &&
                merged.back().bottom == scroll.bottom)
                merged.back().lines += scroll.lines;
            else
                merged.push_back(scroll);
        }
        for (const TerminalScroll& scroll : merged) scroll_if_it_helps(scroll, wanted, writes);
    }
    if (writes.restored) put_restored(wanted, writes);

    // Text the program wrote that then moved with a scroll (a pager's new
    // line, written on the bottom row before it scrolled up).
    text_scrolled_ = false;
    for (size_t at = 0; at < writes.cells.size(); ++at)
        if (writes.cells[at] && !scrolled_in_[at / static_cast<size_t>(columns_)] &&
            wanted[at].character != kBlank)
            text_scrolled_ = true;
    if (typed) write_echo(wanted, *typed);
    // A bar written already (the program wrote more after the key) is not
    // written again.
    auto changed = [&](const CellRun& run) {
        for (int column = run.column; column < run.end; ++column) {
            const size_t at = static_cast<size_t>(run.row * columns_ + column);
            if (shown_[at] != wanted[at]) return true;
        }
        return false;
    };
    // Taken before the bar is written, because write_run() makes `shown_` equal to `wanted` there.
    const bool bar_moved = first && changed(*first);
    if (bar_moved) {
        write_run(wanted, first->row, first->column, first->end);
        // Cells that changed only in colour, such as those the bar left, are put quietly. The pass
        // over the rows then finds them equal and does not write the old item after the new one.
        for (size_t at = 0; at < shown_.size(); ++at) {
            if (shown_[at] == wanted[at] || shown_[at].character != wanted[at].character) continue;
            video_.put(static_cast<int>(at) / columns_, static_cast<int>(at) % columns_,
                       wanted[at]);
            shown_[at] = wanted[at];
        }
    }
    // Rows not reached after kLater keep their old cells in `shown_`, which is how the next
    // present() knows they are still to be written.
    for (int row = 0; row < rows_ && state_ != Yield::kLater; ++row)
        write_row(wanted, writes, row, typed);

    // Comes after the writes, since each of them moves the cursor to its own cell.
    move_cursor(cursor.row, cursor.column);
    if (cursor_visible_ != int{cursor_visible}) {
        video_.show_cursor(cursor_visible);
        cursor_visible_ = cursor_visible;
    }
    // Quiet mode and the redraw flag hold for one present(). kLater is kept past the return.
    if (state_ == Yield::kUnheard) state_ = Yield::kGoOn;
    redraw_ = false;
}

// Once the answer is kLater or kUnheard it stands without asking again. While it is kGoOn, a call
// 200 microseconds after the last question returns kGoOn without a new one. With no `ask_` set,
// nothing is asked.
Yield ScreenMirror::may_write() {
    if (state_ != Yield::kGoOn || !ask_) return state_;
    const auto now = std::chrono::steady_clock::now();
    if (now - asked_ < kYieldInterval) return state_;
    asked_ = now;
    state_ = ask_();
    return state_;
}

// Leaves the known cursor position alone, as put() is given its own row and column.
void ScreenMirror::put_cell(int row, int column, PcCell cell) {
    video_.put(row, column, cell);
    shown_[static_cast<size_t>(row * columns_ + column)] = cell;
}

// `bottom` is included: rows 3 to 5 of an 80-column screen are cells 240 to 479.
void ScreenMirror::blank(int top, int bottom) {
    video_.scroll(top, bottom, 0, kBlankAttribute);
    std::fill(shown_.begin() + top * columns_, shown_.begin() + (bottom + 1) * columns_,
              PcCell{kBlank, kBlankAttribute});
}

// Neighbouring rows that differ are blanked in one call: if rows 2, 3 and 4 differ and 5 does not,
// blank(2, 4) is sent and the search goes on at 5.
void ScreenMirror::blank_changed_rows(const std::vector<PcCell>& wanted) {
    auto same = [&](int row) {
        const auto at = static_cast<std::ptrdiff_t>(row * columns_);
        return std::equal(wanted.begin() + at, wanted.begin() + at + columns_,
                          shown_.begin() + at);
    };
    for (int row = 0; row < rows_;) {
        if (same(row)) {
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < rows_ && !same(end)) ++end;
        blank(row, end - 1);
        row = end;
    }
}

// Puts back quietly what the program restored, since it is not new text. Rows written after that
// are blanked, which makes write_row() see an empty row and write its text in full.
void ScreenMirror::put_restored(const std::vector<PcCell>& wanted, const TerminalWrites& writes) {
    for (int row = 0; row < rows_; ++row) {
        const bool written = writes.row_written(row, columns_);
        for (int column = 0; column < columns_; ++column) {
            const size_t at = static_cast<size_t>(row * columns_ + column);
            // A row written since is new: blank, so that it is written whole.
            const PcCell cell = written ? PcCell{kBlank, kBlankAttribute} : wanted[at];
            if (shown_[at] != cell) put_cell(row, column, cell);
        }
    }
}

// Makes one write for the typed character, trying three places in turn: the cell where the key was
// typed, the nearest cell on that row that changed to the character, and a blank that is already
// right. A position off the screen writes nothing.
void ScreenMirror::write_echo(const std::vector<PcCell>& wanted, const TypedKey& typed) {
    if (typed.at.row < 0 || typed.at.row >= rows_ || typed.at.column < 0 ||
        typed.at.column >= columns_)
        return;
    // Written whatever the yield says: the screen reader skips one write
    // after the key, and it must be this one.
    auto write_one = [&](size_t at) {
        move_cursor(static_cast<int>(at) / columns_, static_cast<int>(at) % columns_);
        video_.write(wanted[at], 1);
        shown_[at] = wanted[at];
    };
    const size_t at = static_cast<size_t>(typed.at.row * columns_ + typed.at.column);
    if (wanted[at].character == typed.character && shown_[at] != wanted[at]) {
        write_one(at);
        return;
    }
    // Written elsewhere on the cursor's row (a pager's "/" over its prompt):
    // the nearest cell that changed to the character. Not a blank: one that
    // stays is the echo of those (a mark taken out of a box is heard).
    const size_t row = static_cast<size_t>(typed.at.row * columns_);
    for (int distance = 1; typed.character != kBlank && distance < columns_; ++distance) {
        // The left cell is tried first, so it wins a tie: for a key typed at column 10 the order
        // is 9, 11, 8, 12.
        for (int column : {typed.at.column - distance, typed.at.column + distance}) {
            if (column < 0 || column >= columns_) continue;
            const size_t cell = row + static_cast<size_t>(column);
            if (wanted[cell].character != typed.character || shown_[cell] == wanted[cell]) continue;
            write_one(cell);
            return;
        }
    }
    // No echo was found, so a blank that is already correct is written again to be the write that
    // gets skipped. The search runs from the end of the screen, and nothing is written when there
    // is no such blank.
    for (size_t cell = shown_.size(); cell-- > 0;) {
        if (shown_[cell] != wanted[cell] || wanted[cell].character != kBlank) continue;
        write_one(cell);
        return;
    }
}

// Chooses how much of a row is heard: nothing, when a scroll merely brought back what was there;
// the whole text, when the row was blank or the program rewrote it; or else the words touched by a
// change.
void ScreenMirror::write_row(const std::vector<PcCell>& wanted, const TerminalWrites& writes,
                             int row, const std::optional<TypedKey>& typed) {
    const size_t base = static_cast<size_t>(row * columns_);
    auto same = [&](int column) { return shown_[base + column] == wanted[base + column]; };
    auto text = [&](const std::vector<PcCell>& screen, int column) {
        return screen[base + column].character != kBlank;
    };
    // The word before the echo of a typed character is not the program's.
    auto echo = [&](int column) {
        return typed && typed->at.row == row && typed->at.column == column;
    };
    // The scroll disturbed this row on the PC's screen, but its final content is what stood there
    // before, as with a status line drawn again. It is repaired quietly.
    if (((scrolled_in_[static_cast<size_t>(row)] && text_scrolled_) || row == status_row_) &&
        std::equal(wanted.begin() + static_cast<std::ptrdiff_t>(base),
                   wanted.begin() + static_cast<std::ptrdiff_t>(base) + columns_,
                   before_.begin() + static_cast<std::ptrdiff_t>(base))) {
        for (int column = 0; column < columns_; ++column)
            if (!same(column)) put_cell(row, column, wanted[base + column]);
        return;
    }
    // These starting values mean no text: `last_text` stays -1 when the wanted row is blank.
    int first_text = columns_, last_text = -1;
    bool changed = false, was_blank = true;
    for (int column = 0; column < columns_; ++column) {
        if (!same(column)) changed = true;
        if (text(shown_, column)) was_blank = false;
        if (!text(wanted, column)) continue;
        first_text = std::min(first_text, column);
        last_text = column;
    }
    if (!changed) return;
    if (last_text < 0) {
        write_blanks(wanted, row, 0, columns_);
        return;
    }

    // Counts as rewritten only if the program wrote every cell from the first text to the last. An
    // empty `cells` gives no such knowledge, so the row is then handled word by word.
    bool rewritten = !writes.cells.empty();
    bool text_changed = false;
    for (int column = first_text; column <= last_text; ++column) {
        if (!same(column)) text_changed = true;
        if (rewritten && !writes.cells[base + column]) rewritten = false;
    }
    // Text in columns 4 to 20 is written as one run, with the changed blanks before and after it
    // kept apart. A row rewritten with the same text does not come here unless a cell within the
    // text changed.
    if (was_blank || (rewritten && text_changed)) {
        write_blanks(wanted, row, 0, first_text);
        write_run(wanted, row, first_text, last_text + 1);
        write_blanks(wanted, row, last_text + 1, columns_);
        return;
    }

    for (int column = 0; column < columns_;) {
        if (same(column)) {
            ++column;
            continue;
        }
        // The whole words the change touches: for a blank that changed, the
        // words on both sides of it (a mark taken out of "[*]"), unless
        // Backspace rubbed it out (the screen reader has said what went).
        int start = column, end = column + 1;
        while (start > 0 && text(wanted, start - 1) && !echo(start - 1)) --start;
        while (end < columns_ && text(wanted, end)) ++end;
        const bool rubbed_out = typed && typed->character == kBackspace;
        // With "[" at 4 and "]" at 6, a blank at 5 gives start 4 and end 7, so "[ ]" is written
        // whole. With text on one side or none, the blank goes out alone with the changed blanks
        // that follow it.
        const bool lone_blank = !text(wanted, column) &&
                                (rubbed_out || start == column || end == column + 1);
        if (lone_blank) {
            end = column + 1;
            while (end < columns_ && !same(end) && !text(wanted, end)) ++end;
            write_blanks(wanted, row, column, end);
            column = end;
            continue;
        }
        write_run(wanted, row, start, end);
        // The cell at `end` is a blank or lies past the row, so another word cannot begin before
        // the one after it.
        column = end + 1;
    }
}

// Writes each cell of the run, unchanged ones too, so that a word with one new letter is heard
// whole. `end` is not included.
void ScreenMirror::write_run(const std::vector<PcCell>& wanted, int row, int column, int end,
                             bool close_word) {
    // Takes in the one blank after the word, if there is one, so that the word is closed off.
    if (close_word && end < columns_ &&
        wanted[static_cast<size_t>(row * columns_ + end)].character == kBlank)
        ++end;
    for (; column < end; ++column) {
        const size_t at = static_cast<size_t>(row * columns_ + column);
        const Yield heard = may_write();
        // The cells not yet written stay different in `shown_` and are left for a later present().
        if (heard == Yield::kLater) return;
        if (heard == Yield::kUnheard) {
            // In quiet mode an unchanged cell has no one to hear it, so only the differences are
            // put.
            if (shown_[at] != wanted[at]) put_cell(row, column, wanted[at]);
            continue;
        }
        move_cursor(row, column);
        video_.write(wanted[at], 1);
        shown_[at] = wanted[at];
    }
}

// Writes only the cells that differ, and joins neighbours that want the same cell into one write
// with a count. A run stops at a cell already right or of another attribute: if columns 0 to 9
// differ and 5 has another background, three writes go out, of 5, 1 and 4 cells.
void ScreenMirror::write_blanks(const std::vector<PcCell>& wanted, int row, int column,
                                int end) {
    while (column < end) {
        size_t at = static_cast<size_t>(row * columns_ + column);
        if (shown_[at] == wanted[at]) {
            ++column;
            continue;
        }
        int count = 1;
        while (column + count < end && wanted[at + count] == wanted[at] &&
               shown_[at + count] != wanted[at])
            ++count;
        // Asked once for a run of blanks, so a run is sent whole or left whole.
        const Yield heard = may_write();
        if (heard == Yield::kLater) return;
        if (heard == Yield::kUnheard) {
            for (int i = 0; i < count; ++i) put_cell(row, column + i, wanted[at]);
            column += count;
            continue;
        }
        move_cursor(row, column);
        video_.write(wanted[at], count);
        for (int i = 0; i < count; ++i) shown_[at + i] = wanted[at];
        column += count;
    }
}

// Tries the move on a copy and sends it only if more of the band then matches the wanted screen.
// The rows it brings in are marked for write_row().
void ScreenMirror::scroll_if_it_helps(const TerminalScroll& scroll,
                                      const std::vector<PcCell>& wanted,
                                      const TerminalWrites& writes) {
    int height = scroll.bottom - scroll.top + 1;
    if (scroll.lines == 0) return;
    // Nothing of the band would remain, as when 24 rows move by 24, so it is blanked without a
    // comparison.
    if (std::abs(scroll.lines) >= height) {
        blank(scroll.top, scroll.bottom);
        return;
    }
    std::vector<PcCell> after = moved_screen(shown_, scroll, columns_);
    // A tie counts as no help: a move that gains no cells would only disturb the screen.
    if (matches(after, wanted, writes, scroll.top, scroll.bottom) <=
        matches(shown_, wanted, writes, scroll.top, scroll.bottom))
        return;
    video_.scroll(scroll.top, scroll.bottom, scroll.lines, kBlankAttribute);
    shown_ = std::move(after);
    // A move down pushed the band's last row out: a pager draws its status
    // line there again.
    if (scroll.lines < 0) status_row_ = scroll.bottom;
    const int in = std::abs(scroll.lines);
    // In a band of rows 0 to 23, a move of 2 up brings in rows 22 and 23, and a move of 2 down
    // brings in rows 0 and 1.
    const int first_in = scroll.lines > 0 ? scroll.bottom - in + 1 : scroll.top;
    for (int row = first_in; row < first_in + in; ++row) scrolled_in_[static_cast<size_t>(row)] = 1;
}

// Positive lines move the text up: with 3, row 5 takes what row 8 had. Reading from `screen` and
// writing to a copy keeps a row from being overwritten before it is read. Rows with no source
// inside the band become blank.
std::vector<PcCell> moved_screen(const std::vector<PcCell>& screen, const TerminalScroll& scroll,
                                 int columns) {
    std::vector<PcCell> after = screen;
    for (int row = scroll.top; row <= scroll.bottom; ++row) {
        int from = row + scroll.lines;
        for (int column = 0; column < columns; ++column) {
            size_t at = static_cast<size_t>(row * columns + column);
            after[at] = from >= scroll.top && from <= scroll.bottom
                            ? screen[static_cast<size_t>(from * columns + column)]
                            : PcCell{kBlank, kBlankAttribute};
        }
    }
    return after;
}

int ScreenMirror::matches(const std::vector<PcCell>& screen, const std::vector<PcCell>& wanted,
                          const TerminalWrites& writes, int top, int bottom) const {
    // Cells the program wrote again after the move are new whichever way:
    // what the move is judged by is the cells that kept what they had.
    int count = 0;
    // `bottom` is included. With no record of writes, every equal cell counts.
    for (size_t at = static_cast<size_t>(top * columns_);
         at < static_cast<size_t>((bottom + 1) * columns_); ++at)
        if (screen[at] == wanted[at] && (writes.cells.empty() || !writes.cells[at])) ++count;
    return count;
}

// Skips the call when the cursor is known to be there already. present() sets the known position
// to -1, so its first move is sent.
void ScreenMirror::move_cursor(int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    video_.set_cursor(row, column);
    cursor_row_ = row;
    cursor_column_ = column;
}

}  // namespace apps::bridge
