/*
 * Turns key words into changes to the text and the view, and the result into a frame. handle_key
 * deals with F2 and Esc itself and passes other keys to edit_or_move, which looks them up in two
 * tables or types them; follow_cursor then brings the view back over the cursor. Moves up or down
 * go through set_top, which adds them up until take_text_shift collects them, so the screen can
 * scroll instead of redrawing. frame relies on follow_cursor having run since the cursor last
 * moved.
 */
#include "apps/edit/editor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "apps/edit/keys.h"

namespace apps::edit {

namespace {

std::string upper(std::string text) {
    // toupper is undefined for negative values, which a char above 0x7F can be, hence the inner
    // cast.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void put_text(Row& row, const std::string& text, uint8_t attribute) {
    // Covers the full row: short text is padded with blanks, so nothing old shows through, and
    // long text is cut.
    for (size_t column = 0; column < row.size(); ++column) {
        uint8_t character = column < text.size() ? static_cast<uint8_t>(text[column]) : ' ';
        row[column] = Cell{character, attribute};
    }
}

// What a key does to the text: extended keys by their key word, the others
// by their character.
struct KeyAction {
    // In kCharacterKeys this holds the character alone, without a scan code.
    pc::KeyWord key;
    void (TextBuffer::*act)();
};

constexpr std::array<KeyAction, 11> kExtendedKeys{{
    {kKeyUp, &TextBuffer::up},
    {kKeyDown, &TextBuffer::down},
    {kKeyLeft, &TextBuffer::left},
    {kKeyRight, &TextBuffer::right},
    {kKeyHome, &TextBuffer::home},
    {kKeyEnd, &TextBuffer::end},
    {kKeyCtrlLeft, &TextBuffer::word_left},
    {kKeyCtrlRight, &TextBuffer::word_right},
    {kKeyCtrlHome, &TextBuffer::text_start},
    {kKeyCtrlEnd, &TextBuffer::text_end},
    {kKeyDelete, &TextBuffer::delete_forward},
}};

constexpr std::array<KeyAction, 3> kCharacterKeys{{
    {kCharBackspace, &TextBuffer::backspace},
    {kCharTab, &TextBuffer::insert_tab},
    {kCharEnter, &TextBuffer::split_line},
}};

}  // namespace

Editor::Editor(std::string file_name, TextBuffer text)
    : text_(std::move(text)), file_name_(std::move(file_name)) {
    follow_cursor();
    // Nothing has been drawn yet, so there is nothing to scroll.
    text_shift_ = 0;
}

Command Editor::handle_key(pc::KeyWord key) {
    message_.clear();
    if (key == kKeyF2) {
        if (!file_name_.empty()) return Command::kSave;
        message_ = "No file name";
        return Command::kNone;
    }
    if (pc::key_character(key) == kCharEscape) return Command::kQuit;
    edit_or_move(key);
    follow_cursor();
    return Command::kNone;
}

void Editor::edit_or_move(pc::KeyWord key) {
    uint8_t character = pc::key_character(key);
    if (character == 0) {
        if (key == kKeyPageUp) return page(-1);
        if (key == kKeyPageDown) return page(1);
        for (const KeyAction& action : kExtendedKeys)
            if (action.key == key) return (text_.*action.act)();
        return;
    }
    for (const KeyAction& action : kCharacterKeys)
        if (action.key == character) return (text_.*action.act)();
    // Other control characters (Ctrl+letter) type nothing; Ctrl+Backspace
    // neither. Characters above 0x7F come from Alt + keypad digits.
    if (character < kFirstPrintable || character == kCharDelete) return;
    text_.insert(static_cast<char>(character));
}

// The cursor keeps its row on the screen: the view and the cursor move by a
// screenful, the view no further than to show the last line on the bottom
// row, the cursor no further than the first or the last line.
void Editor::page(int direction) {
    int last = text_.last_line();
    if (direction > 0)
        set_top(std::max(top_, std::min(top_ + kTextRows, last - kTextRows + 1)));
    else
        set_top(std::max(0, top_ - kTextRows));
    text_.move_lines(direction * kTextRows);
}

void Editor::follow_cursor() {
    Position cursor = text_.cursor();
    if (cursor.line < top_)
        set_top(cursor.line);
    else if (cursor.line >= top_ + kTextRows)
        set_top(cursor.line - kTextRows + 1);
    // With 80 columns and left_ 0, a cursor at column 80 moves left_ to 1.
    if (cursor.column < left_)
        left_ = cursor.column;
    else if (cursor.column >= left_ + kScreenColumns)
        left_ = cursor.column - kScreenColumns + 1;
}

void Editor::set_top(int top) {
    // A sum, since one key can move the view twice: in page and again in follow_cursor.
    text_shift_ += top - top_;
    top_ = top;
}

int Editor::take_text_shift() {
    return std::exchange(text_shift_, 0);
}

std::string Editor::status_line() const {
    Position cursor = text_.cursor();
    std::string name = file_name_.empty() ? "(no name)" : upper(file_name_);
    std::string status = "EDIT  " + name + "  Line " + std::to_string(cursor.line + 1) + "  Col " +
                         std::to_string(cursor.column + 1);
    if (!message_.empty()) status += "  " + message_;
    return status;
}

Frame Editor::frame() const {
    Frame frame;
    for (int row = 0; row < kTextRows; ++row) {
        int line = top_ + row;
        std::string shown;
        // substr throws when it starts past the end, so lines that end left of the view, like rows
        // below the text, stay blank.
        if (line <= text_.last_line() && left_ < text_.length(line))
            shown = text_.line(line).substr(static_cast<size_t>(left_), kScreenColumns);
        put_text(frame.rows[static_cast<size_t>(row)], shown, kTextAttribute);
    }
    put_text(frame.rows[kStatusRow], status_line(), kStatusAttribute);
    Position cursor = text_.cursor();
    frame.cursor_row = cursor.line - top_;
    frame.cursor_column = cursor.column - left_;
    return frame;
}

}  // namespace apps::edit
