#pragma once
// Brings the PC's display to a wanted screen through the video BIOS, as a
// BIOS-based terminal program does, writing what the program printed, not
// only the cells that differ: a screen reader's video hook hears it, so a
// letter that happens to equal the cell under it must still be written.
// A band that moved is scrolled (a move of its whole height, or an erased
// screen, blanks it), and then, in screen order:
// - a row that was blank and gets text, and a row whose text the program
//   wrote whole, is written whole, from its first character to its last;
// - elsewhere each changed run is widened to the whole words it touches;
// - a row that comes out as it was is not written at all, however often
//   the program wrote it.
// Each cell is written with its own call, the cursor set to it first
// (function 02h, then 09h, which leaves the cursor where it was), so that
// the hook hears a run's letters at consecutive columns, blanks and all;
// the blank after a run's last word is written too, which ends that word
// at once rather than when the screen has been quiet a while. Only blanks
// past a row's text are written with one call. After a typed key a screen
// reader takes the first character written as the key's echo, which its
// keyboard echo has said: the echo (the character where the cursor was) is
// written first and alone, not widened to the word before it; when there
// is none, an unchanged blank is written first in its place, so that what
// the program did write is heard whole. A row that scrolled in and comes
// out as the row that was there before, under text the program wrote that
// scrolled up (a pager's status line drawn again under its new line), is
// put into video memory unheard, and so is the last row of a band moved
// down drawn again as it was (the pager's status line under a line back);
// a shell's prompt drawn again after an empty line is heard. The main
// screen put back when a program leaves the alternate screen is put into
// video memory unheard, as a DOS program restores a saved screen; only the
// rows written since are heard.

#include <chrono>
#include <cstdint>
#include <functional>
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

// A key that typed a character (or Backspace), and where the program's
// cursor was then.
struct TypedKey {
    TerminalPosition at;
    uint8_t character = 0;
};

// Asked between two heard writes: go on; stop and leave the rest for the
// next call (the program has written more, so the rest may be out of date);
// or put the rest into video memory unheard (a key was pressed: what is
// left is no longer what the user wants to hear).
enum class Yield : uint8_t { kGoOn, kLater, kUnheard };

// `screen` (rows x `columns` cells) with the band of `scroll` moved as the
// terminal moved it, the rows that came in blank.
std::vector<PcCell> moved_screen(const std::vector<PcCell>& screen, const TerminalScroll& scroll,
                                 int columns);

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
    // what a screen reader's echo says, not the row it left. `writes` are
    // the cells the program wrote since the last call; none known when
    // empty. `typed` is the key typed since the last call, if any.
    void present(const std::vector<PcCell>& wanted, TerminalPosition cursor, bool cursor_visible,
                 const std::vector<TerminalScroll>& scrolls,
                 const std::optional<CellRun>& first = std::nullopt,
                 const TerminalWrites& writes = {},
                 const std::optional<TypedKey>& typed = std::nullopt);

    const std::vector<PcCell>& shown() const { return shown_; }

    // Asked between heard writes, at most every kYieldInterval of real
    // time; present() then returns false when it stopped for later.
    void set_yield(std::function<Yield()> ask) { ask_ = std::move(ask); }
    // The next present() writes nothing through the video BIOS but its
    // moves: it puts the screen into video memory, unheard.
    void next_unheard() { state_ = Yield::kUnheard; }
    // The next present() is not the program's answer to a key but more of
    // its own: if it erased the screen, the rows that come out as they were
    // shown stay as they are, unheard (an editor drawing its first screen
    // again once it knows the terminal).
    void next_redraw() { redraw_ = true; }
    bool complete() const { return state_ != Yield::kLater; }

private:
    void scroll_if_it_helps(const TerminalScroll& scroll, const std::vector<PcCell>& wanted,
                            const TerminalWrites& writes);
    int matches(const std::vector<PcCell>& screen, const std::vector<PcCell>& wanted,
                const TerminalWrites& writes, int top, int bottom) const;
    void move_cursor(int row, int column);
    // Whether the next write is heard; kLater: none is made.
    Yield may_write();
    void put_cell(int row, int column, PcCell cell);
    void blank(int top, int bottom);
    // Blanks the rows that differ from `wanted`, a run of them a call.
    void blank_changed_rows(const std::vector<PcCell>& wanted);
    // The main screen put back: its rows are put into video memory unheard,
    // and those the program wrote since are blanked to be written whole.
    void put_restored(const std::vector<PcCell>& wanted, const TerminalWrites& writes);
    // Brings `row` to what is wanted, as the rules above say.
    void write_row(const std::vector<PcCell>& wanted, const TerminalWrites& writes, int row,
                   const std::optional<TypedKey>& typed);
    // What a screen reader takes as a typed key's echo goes first.
    void write_echo(const std::vector<PcCell>& wanted, const TypedKey& typed);
    // Writes cells `column` to `end` - 1 of `row`, each with its own call,
    // and then, with `close_word`, the blank at `end`, if there is one, that
    // ends the last word.
    void write_run(const std::vector<PcCell>& wanted, int row, int column, int end,
                   bool close_word = true);
    // Writes the changed cells from `column` to `end` - 1 that are blanks,
    // a run of one kind with one call.
    void write_blanks(const std::vector<PcCell>& wanted, int row, int column, int end);

    VideoCalls& video_;
    int rows_;
    int columns_;
    std::vector<PcCell> shown_;
    // The screen before this call's moves, and the rows they brought in.
    std::vector<PcCell> before_;
    std::vector<uint8_t> scrolled_in_;
    bool text_scrolled_ = false;
    bool redraw_ = false;
    // The last row of a band this call moved down (-1: none).
    int status_row_ = -1;
    std::function<Yield()> ask_;
    Yield state_ = Yield::kGoOn;
    std::chrono::steady_clock::time_point asked_;
    // Where the hardware cursor is; -1 before the first move.
    int cursor_row_ = -1;
    int cursor_column_ = -1;
    int cursor_visible_ = -1;
};

}  // namespace apps::bridge
