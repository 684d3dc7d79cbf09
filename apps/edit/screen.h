#pragma once
// EDIT's screen: the frame it wants shown (80 x 25 cells) and the writer
// that brings the display there through the video BIOS. The writer keeps a
// copy of what it last put on the display and writes only the cells that
// differ, each run of equal cells as one cursor move and one write, as
// BIOS-based editors do; a view that moved by whole lines is scrolled by
// the BIOS first.

#include <array>
#include <cstdint>

namespace apps::edit {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kTextRows = 24;                // rows 0 to 23 hold text
constexpr int kStatusRow = kScreenRows - 1;  // row 24
constexpr uint8_t kTextAttribute = 0x07;
constexpr uint8_t kStatusAttribute = 0x70;  // reverse video, on colour and mono alike

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = kTextAttribute;
    friend bool operator==(Cell, Cell) = default;
};

using Row = std::array<Cell, kScreenColumns>;

struct Frame {
    std::array<Row, kScreenRows> rows{};
    int cursor_row = 0;
    int cursor_column = 0;
};

// Where the writer's calls go: INT 10h on the virtual PC, or a recorder.
class VideoOutput {
  public:
    virtual ~VideoOutput() = default;
    virtual void set_cursor(int row, int column) = 0;
    // `count` copies of `cell` from the cursor on; the cursor stays.
    virtual void write(Cell cell, int count) = 0;
    // Rows [top, bottom] of the whole width move up by `lines` (down for a
    // negative count; 0 blanks them all); the rows uncovered are blanks of
    // `attribute`. The cursor stays.
    virtual void scroll(int top, int bottom, int lines, uint8_t attribute) = 0;
};

class ScreenWriter {
  public:
    explicit ScreenWriter(VideoOutput& output) : output_(output) {}

    // Blanks the whole display, with the cursor at the top left.
    void clear();
    // Brings the display to `frame`. `text_shift` is how many lines the view
    // moved down in the text since the last frame (up when negative); the
    // text rows are scrolled by that much before the cells are compared.
    void present(const Frame& frame, int text_shift);

    const Frame& shown() const { return shown_; }

  private:
    void scroll_text(int lines);
    void move_cursor(int row, int column);
    void update_row(int row, const Row& wanted);

    VideoOutput& output_;
    Frame shown_;
    // Where the hardware cursor is; -1 before the first move.
    int cursor_row_ = -1;
    int cursor_column_ = -1;
};

}  // namespace apps::edit
