/*
 * Holds a text as a list of lines that is never empty, with a cursor inside it, and carries out
 * edits and moves at that cursor. An edit changes the cursor's line or a neighbour, sets the
 * modified flag and forgets the column kept for vertical moves, mostly by ending in set_cursor.
 * Vertical moves go through place instead, so that the column survives them. Because the cursor is
 * back within the text when each call ends, the edits index lines and characters without range
 * checks.
 */
#include "apps/edit/text_buffer.h"

#include <algorithm>
#include <utility>

namespace apps::edit {

namespace {
constexpr char kBlank = ' ';
bool blank(char character) {
    return character == kBlank;
}
}  // namespace

TextBuffer::TextBuffer() : lines_(1) {}

TextBuffer::TextBuffer(std::vector<std::string> lines) : lines_(std::move(lines)) {
    // With no lines last_line() would be -1, and place would clamp into [0, -1], a range
    // std::clamp does not allow.
    if (lines_.empty()) lines_.emplace_back();
}

void TextBuffer::set_cursor(Position position) {
    place(position);
    goal_column_.reset();
}

void TextBuffer::place(Position position) {
    // The line is settled first, as it decides the limit for the column: {9, 40} in three lines,
    // the last of 5 characters, becomes {2, 5}.
    cursor_.line = std::clamp(position.line, 0, last_line());
    cursor_.column = std::clamp(position.column, 0, length(cursor_.line));
}

void TextBuffer::insert(char character) {
    current().insert(static_cast<size_t>(cursor_.column), 1, character);
    modified_ = true;
    set_cursor({cursor_.line, cursor_.column + 1});
}

void TextBuffer::insert_tab() {
    // From 1 to 8 blanks: column 5 takes 3 to reach 8, and column 8 takes a full 8 to reach 16.
    int blanks = kTabWidth - cursor_.column % kTabWidth;
    current().insert(static_cast<size_t>(cursor_.column), static_cast<size_t>(blanks), kBlank);
    modified_ = true;
    set_cursor({cursor_.line, cursor_.column + blanks});
}

void TextBuffer::split_line() {
    std::string rest = current().substr(static_cast<size_t>(cursor_.column));
    current().erase(static_cast<size_t>(cursor_.column));
    lines_.insert(lines_.begin() + cursor_.line + 1, std::move(rest));
    modified_ = true;
    set_cursor({cursor_.line + 1, 0});
}

void TextBuffer::backspace() {
    if (cursor_.column > 0) {
        current().erase(static_cast<size_t>(cursor_.column - 1), 1);
        modified_ = true;
        set_cursor({cursor_.line, cursor_.column - 1});
        return;
    }
    if (cursor_.line == 0) return;
    // Taken before the append, while it is still the place where the two lines meet.
    int join_at = length(cursor_.line - 1);
    lines_[static_cast<size_t>(cursor_.line - 1)] += current();
    lines_.erase(lines_.begin() + cursor_.line);
    modified_ = true;
    set_cursor({cursor_.line - 1, join_at});
}

void TextBuffer::delete_forward() {
    if (cursor_.column < length(cursor_.line)) {
        current().erase(static_cast<size_t>(cursor_.column), 1);
        modified_ = true;
        // The cursor stays put, so set_cursor is not called and the remembered column is dropped
        // here.
        goal_column_.reset();
        return;
    }
    if (cursor_.line == last_line()) return;
    current() += lines_[static_cast<size_t>(cursor_.line + 1)];
    lines_.erase(lines_.begin() + cursor_.line + 1);
    modified_ = true;
    goal_column_.reset();
}

void TextBuffer::left() {
    if (cursor_.column > 0)
        set_cursor({cursor_.line, cursor_.column - 1});
    else if (cursor_.line > 0)
        set_cursor({cursor_.line - 1, length(cursor_.line - 1)});
}

void TextBuffer::right() {
    if (cursor_.column < length(cursor_.line))
        set_cursor({cursor_.line, cursor_.column + 1});
    else if (cursor_.line < last_line())
        set_cursor({cursor_.line + 1, 0});
}

void TextBuffer::move_lines(int delta) {
    // Only the first of a run of vertical moves records the column. From column 10 over a line of
    // 3 characters to one of 20, the cursor goes to 3 and then back to 10.
    if (!goal_column_) goal_column_ = cursor_.column;
    place({cursor_.line + delta, *goal_column_});
}

void TextBuffer::home() {
    set_cursor({cursor_.line, 0});
}
void TextBuffer::end() {
    set_cursor({cursor_.line, length(cursor_.line)});
}
void TextBuffer::text_start() {
    set_cursor({0, 0});
}
void TextBuffer::text_end() {
    set_cursor({last_line(), length(last_line())});
}

void TextBuffer::word_right() {
    Position at = cursor_;
    const std::string* text = &line(at.line);
    while (at.column < static_cast<int>(text->size()) &&
           !blank((*text)[static_cast<size_t>(at.column)]))
        ++at.column;
    // Passes blanks, line ends and empty lines until a word starts or the last line ends.
    for (;;) {
        while (at.column < static_cast<int>(text->size()) &&
               blank((*text)[static_cast<size_t>(at.column)]))
            ++at.column;
        if (at.column < static_cast<int>(text->size()) || at.line == last_line()) break;
        ++at.line;
        at.column = 0;
        text = &line(at.line);
    }
    set_cursor(at);
}

void TextBuffer::word_left() {
    Position at = cursor_;
    const std::string* text = &line(at.line);
    // Looks at the character before the position, so it stops just after a word, or at the start
    // of the text; the last loop then walks to that word's start.
    for (;;) {
        while (at.column > 0 && blank((*text)[static_cast<size_t>(at.column - 1)])) --at.column;
        if (at.column > 0 || at.line == 0) break;
        --at.line;
        text = &line(at.line);
        at.column = static_cast<int>(text->size());
    }
    while (at.column > 0 && !blank((*text)[static_cast<size_t>(at.column - 1)])) --at.column;
    set_cursor(at);
}

}  // namespace apps::edit
