#pragma once
// The host program's terminal: libvterm decoding what the program writes
// into a screen of cells, and encoding keys as the program's terminal modes
// want them (cursor keys in normal or application mode, and so on). What
// libvterm has to say back to the program (answers to its queries, the
// keys) collects until taken.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/bridge/sequence_guard.h"

struct VTerm;
struct VTermScreen;

namespace apps::bridge {

struct Colour {
    enum class Kind : uint8_t { kDefault, kIndexed, kRgb };
    Kind kind = Kind::kDefault;
    uint8_t index = 0;                     // kIndexed: 0 to 255, xterm's palette
    uint8_t red = 0, green = 0, blue = 0;  // kRgb
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct TerminalCell {
    char32_t character = U' ';
    Colour foreground;
    Colour background;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool wide = false;  // the left half of a character two cells wide
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

struct TerminalPosition {
    int row = 0;
    int column = 0;
    friend bool operator==(TerminalPosition, TerminalPosition) = default;
};

// Rows [top, bottom] of the whole width moved up by `lines` (down when
// negative).
struct TerminalScroll {
    int top = 0;
    int bottom = 0;
    int lines = 0;
    friend bool operator==(TerminalScroll, TerminalScroll) = default;
};

// The cells the program wrote since the last look (printed, erased, or
// moved into by a move of part of a row), where they are now, and whether
// it erased the whole screen meanwhile (a clear, a switch to the alternate
// screen): what is on the screen then is new, whatever was there. A switch
// back to the main screen puts back what it showed before: `restored`, and
// the cells count only what was written after it.
struct TerminalWrites {
    std::vector<uint8_t> cells;  // rows x columns, row by row; 1 written
    bool cleared = false;
    bool restored = false;

    // Whether the program wrote any cell of `row`, on a screen `columns` wide.
    bool row_written(int row, int columns) const {
        if (cells.empty()) return false;
        const auto start = cells.begin() + static_cast<std::ptrdiff_t>(row * columns);
        return std::find(start, start + columns, uint8_t{1}) != start + columns;
    }
};

// Modifier bits as libvterm has them.
namespace modifier {
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
}  // namespace modifier

// The keys libvterm encodes by name (values of its VTermKey).
enum class TerminalKeyName : int {
    kEnter = 1,
    kTab,
    kBackspace,
    kEscape,
    kUp,
    kDown,
    kLeft,
    kRight,
    kInsert,
    kDelete,
    kHome,
    kEnd,
    kPageUp,
    kPageDown,
    kFunction0 = 256,  // kFunction0 + n is Fn
};

class TerminalScreen {
public:
    TerminalScreen(int rows, int columns);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    void feed(std::string_view output);

    TerminalCell cell(int row, int column) const;
    TerminalPosition cursor() const;
    bool cursor_visible() const { return cursor_visible_; }

    // The lines scrolled off the top of the main screen, oldest first (at
    // most kHistoryLines); a cell past a line's end is blank.
    static constexpr int kHistoryLines = 2000;
    int history_lines() const { return static_cast<int>(history_.size()); }
    TerminalCell history_cell(int line, int column) const;

    // The vertical moves of whole-width bands since the last call, in order.
    std::vector<TerminalScroll> take_scrolls();
    TerminalWrites take_writes();
    // Whether the program rang the bell (BEL) since the last call.
    bool take_bell();

    void key(TerminalKeyName key, int modifiers);
    void character(char32_t c, int modifiers);
    void raw(std::string_view bytes) { to_program_.append(bytes); }
    // Bytes for the program: encoded keys, answers to its queries.
    std::string take_input();

private:
    friend struct TerminalCallbacks;  // libvterm's callbacks, in the .cpp

    // Hands libvterm `bytes`, already guarded, and takes its damage.
    void write(std::string_view bytes);
    // Feeds `lines` (plain lines, see the .cpp) whose every one but the
    // last rows - 1 scrolls off the screen: the lines that leave it go
    // into the history without libvterm moving its screen for each.
    void feed_flood(std::string_view lines, int count);
    // Whether a plain line now written and ended would scroll the whole
    // screen up by one into the history, with nothing but its characters
    // as the default pen draws them.
    bool plain_lines_scroll_whole_screen();
    // A line for the history's end: the oldest line's room once it is
    // full, empty.
    std::vector<TerminalCell>& new_history_line();

    // Rows [top, bottom) and columns [left, right) were written.
    void mark_written(int top, int bottom, int left, int right);
    // `height` whole rows moved from `from` to `to` with what was written.
    void move_written(int to, int from, int height);
    // The main screen is back as it was: nothing on it is written yet.
    void main_screen_restored();

    int rows_;
    int columns_;
    VTerm* vterm_;
    VTermScreen* screen_;
    SequenceGuard guard_;
    bool cursor_visible_ = true;
    bool bell_ = false;
    std::vector<TerminalScroll> scrolls_;
    TerminalWrites writes_;
    std::deque<std::vector<TerminalCell>> history_;
    uint64_t history_pushed_ = 0;  // lines libvterm has pushed, ever
    // The program has chosen a character set (or shifted to one): plain
    // ASCII may no longer print as itself.
    bool character_set_chosen_ = false;
    std::string to_program_;
};

}  // namespace apps::bridge
