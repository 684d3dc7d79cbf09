#pragma once
// Brings the PC's display to a wanted screen through the video BIOS, as a
// BIOS-based terminal program does: a band that moved is scrolled, then
// each changed cell is written in screen order, the cursor set to it first
// (function 02h, then 09h, which leaves the cursor where it was), so that a
// screen reader's video hook hears new text in reading order and a word's
// letters at consecutive columns. Only runs of blanks are written with one
// call: a run of letters would hide the columns between them.

#include <cstdint>
#include <optional>
#include <vector>

#include "apps/bridge/terminal_screen.h"

namespace apps::bridge {

struct PcCell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    friend bool operator==(PcCell, PcCell) = default;
};

// Cells `column` to `end` - 1 of `row`.
struct CellRun {
    int row = 0;
    int column = 0;
    int end = 0;
    friend bool operator==(const CellRun&, const CellRun&) = default;
};

// Where the mirror's calls go: INT 10h on the virtual PC, or a recorder.
class VideoCalls {
public:
    virtual ~VideoCalls() = default;
    virtual void set_cursor(int row, int column) = 0;  // 02h
    virtual void write(PcCell cell, int count) = 0;    // 09h
    virtual void scroll(int top, int bottom, int lines,
                        uint8_t fill) = 0;       // 06h up, 07h down; 0 blanks all
    virtual void show_cursor(bool visible) = 0;  // 01h
    // Straight into video memory, as programs change colours: no video
    // call, so nothing is heard.
    virtual void put(int row, int column, PcCell cell) = 0;
};

class ScreenMirror {
public:
    ScreenMirror(VideoCalls& video, int rows, int columns);

    // Blanks the display and takes it as known: the first call.
    void clear();
    // `wanted` holds rows x columns cells, row by row; `scrolls` are the
    // moves the terminal made since the last call, in order. With a
    // `first` run (a menu's bar that moved), its changed cells are written
    // before any other, and the others whose character stays and only
    // whose colours change are put into video memory unheard: the bar is
    // what a screen reader's echo says, not the row it left.
    void present(const std::vector<PcCell>& wanted, TerminalPosition cursor, bool cursor_visible,
                 const std::vector<TerminalScroll>& scrolls,
                 const std::optional<CellRun>& first = std::nullopt);

    const std::vector<PcCell>& shown() const { return shown_; }

private:
    void scroll_if_it_helps(const TerminalScroll& scroll, const std::vector<PcCell>& wanted);
    std::vector<PcCell> scrolled(const TerminalScroll& scroll) const;
    int matches(const std::vector<PcCell>& screen, const std::vector<PcCell>& wanted, int top,
                int bottom) const;
    void move_cursor(int row, int column);
    // Writes the changed cells of `row` from `column` to `end` - 1.
    void write_changes(const std::vector<PcCell>& wanted, int row, int column, int end);

    VideoCalls& video_;
    int rows_;
    int columns_;
    std::vector<PcCell> shown_;
    // Where the hardware cursor is; -1 before the first move.
    int cursor_row_ = -1;
    int cursor_column_ = -1;
    int cursor_visible_ = -1;
};

}  // namespace apps::bridge
