#pragma once
// The text EDIT works on: its lines (without their line ends) and the edit
// position. Editing and moving only; what the screen shows is the view's
// business.

#include <optional>
#include <string>
#include <vector>

namespace apps::edit {

struct Position {
    int line = 0;
    int column = 0;
    friend bool operator==(Position, Position) = default;
};

constexpr int kTabWidth = 8;

class TextBuffer {
  public:
    // One empty line: a new file.
    TextBuffer();
    // At least one line; an empty list is taken as one empty line.
    explicit TextBuffer(std::vector<std::string> lines);

    const std::vector<std::string>& lines() const { return lines_; }
    int line_count() const { return static_cast<int>(lines_.size()); }
    int last_line() const { return line_count() - 1; }
    const std::string& line(int number) const { return lines_[static_cast<size_t>(number)]; }
    int length(int line) const { return static_cast<int>(this->line(line).size()); }
    Position cursor() const { return cursor_; }
    // Moved inside the text (the line into [0, last], the column into
    // [0, length]); Up and Down start afresh from there.
    void set_cursor(Position position);

    bool modified() const { return modified_; }
    void mark_saved() { modified_ = false; }

    // Edits at the cursor.
    void insert(char character);
    // Blanks up to the next tab stop: the file holds no tab characters.
    void insert_tab();
    void split_line();
    // At column 0 joins this line onto the one before.
    void backspace();
    // At the end of a line joins the next one onto it.
    void delete_forward();

    // Left and Right cross line ends; Up and Down keep the column the cursor
    // had before the first of them (clamped to each line's length).
    void left();
    void right();
    void up() { move_lines(-1); }
    void down() { move_lines(1); }
    void move_lines(int delta);
    void home();
    void end();
    void text_start();
    void text_end();
    // A word is a run of characters other than blanks. Word moves go to the
    // start of the next or previous word, across line ends; past the last
    // word, to the end of the text.
    void word_right();
    void word_left();

  private:
    std::string& current() { return lines_[static_cast<size_t>(cursor_.line)]; }
    // set_cursor without forgetting the column that Up and Down remember.
    void place(Position position);

    std::vector<std::string> lines_;
    Position cursor_;
    std::optional<int> goal_column_;
    bool modified_ = false;
};

}  // namespace apps::edit
