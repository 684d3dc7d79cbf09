#pragma once
// EDIT without its input and output: the text, the view on it (which line
// is at the top row, which column at the left edge), the status line, and
// what each key does. The program around it reads the keys, saves the file
// and puts the frames on the screen.
//
// The view follows the cursor by the least it can: moving past the bottom
// or the top text row scrolls by one line, and a line longer than the
// screen scrolls the whole view sideways just far enough to show the
// cursor's column (every row shows the same columns).

#include <string>

#include "apps/edit/screen.h"
#include "apps/edit/text_buffer.h"
#include "pc/bios_keyboard.h"

namespace apps::edit {

enum class Command {
    kNone,
    kSave,  // F2: the program saves and reports back with set_message
    kQuit,  // Esc: leave at once; unsaved changes are dropped
};

class Editor {
  public:
    // `file_name` as the user typed it; empty when EDIT was given none.
    Editor(std::string file_name, TextBuffer text);

    Command handle_key(pc::KeyWord key);

    // The screen as it should look now, with the hardware cursor on the
    // edit position.
    Frame frame() const;
    std::string status_line() const;
    // Lines the view has moved down since the last call (negative: up).
    int take_text_shift();

    // Shown after the line and column until the next key.
    void set_message(std::string message) { message_ = std::move(message); }

    const std::string& file_name() const { return file_name_; }
    TextBuffer& text() { return text_; }
    const TextBuffer& text() const { return text_; }
    int top() const { return top_; }
    int left() const { return left_; }

  private:
    void edit_or_move(pc::KeyWord key);
    void page(int direction);
    void follow_cursor();
    void set_top(int top);

    TextBuffer text_;
    std::string file_name_;
    std::string message_;
    int top_ = 0;
    int left_ = 0;
    int text_shift_ = 0;
};

}  // namespace apps::edit
