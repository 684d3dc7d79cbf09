#include "apps/bridge/terminal_screen.h"

#include <vterm.h>

#include <algorithm>
#include <utility>

namespace apps::bridge {

namespace {

constexpr char kEscape = 0x1B;
constexpr char kShiftOut = 0x0E;
constexpr char kShiftIn = 0x0F;
// A run of plain lines takes the short way into the history once it holds
// this many screenfuls.
constexpr int kFloodScreens = 3;

// The bytes of the plain line at the start of `text`, its CR LF included:
// printable ASCII, shorter than the screen is wide (so it never wraps),
// ended by CR LF, as a program's lines reach a terminal. 0 when there is
// none there.
size_t plain_line(std::string_view text, int columns) {
    const size_t widest = std::min(text.size(), static_cast<size_t>(columns));
    size_t at = 0;
    while (at < widest && text[at] >= 0x20 && text[at] <= 0x7E) ++at;
    if (at >= static_cast<size_t>(columns) || at + 1 >= text.size() || text[at] != '\r' ||
        text[at + 1] != '\n')
        return 0;
    return at + 2;
}

// Whether `bytes` choose a character set or shift to one (SO, SI, an
// escape sequence designating or shifting), after which ASCII may print as
// something else.
bool chooses_character_set(std::string_view bytes) {
    constexpr std::string_view kChoosing = "()*+-./noNO|}~";
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == kShiftOut || bytes[at] == kShiftIn) return true;
        if (bytes[at] == kEscape && at + 1 < bytes.size() &&
            kChoosing.find(bytes[at + 1]) != std::string_view::npos)
            return true;
    }
    return false;
}

// Where the line after the next `count` lines of `text` from `from` starts.
size_t after_lines(std::string_view text, size_t from, int count) {
    for (; count > 0; --count) from = text.find('\n', from) + 1;
    return from;
}

bool is_default(const VTermColor& colour) {
    return VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
}

Colour colour_of(const VTermColor& colour) {
    if (is_default(colour)) return {};
    if (VTERM_COLOR_IS_INDEXED(&colour))
        return {Colour::Kind::kIndexed, colour.indexed.idx, 0, 0, 0};
    return {Colour::Kind::kRgb, 0, colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

TerminalCell cell_of(const VTermScreenCell& raw) {
    TerminalCell cell;
    // The right half of a wide character holds nothing; a blank stands there.
    cell.character = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
    cell.wide = raw.width == 2;
    cell.foreground = colour_of(raw.fg);
    cell.background = colour_of(raw.bg);
    cell.bold = raw.attrs.bold;
    cell.blink = raw.attrs.blink;
    cell.reverse = raw.attrs.reverse;
    return cell;
}

// What cell_of makes a default blank, TerminalCell{}, told without making it.
bool is_blank(const VTermScreenCell& raw) {
    return (raw.chars[0] == 0 || raw.chars[0] == ' ') && is_default(raw.fg) && is_default(raw.bg) &&
           !raw.attrs.bold && !raw.attrs.blink && !raw.attrs.reverse;
}

}  // namespace

struct TerminalCallbacks {
    static int sb_pushline(int columns, const VTermScreenCell* cells, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        // The blanks at a line's end are not kept: a cell past the end reads
        // blank.
        int length = std::min(columns, self->columns_);
        while (length > 0 && is_blank(cells[length - 1])) --length;
        std::vector<TerminalCell>& line = self->new_history_line();
        for (int column = 0; column < length; ++column) line.push_back(cell_of(cells[column]));
        ++self->history_pushed_;
        return 1;
    }
    static int damage(VTermRect rect, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        if (rect.start_row <= 0 && rect.start_col <= 0 && rect.end_row >= self->rows_ &&
            rect.end_col >= self->columns_)
            self->writes_.cleared = true;
        self->mark_written(rect.start_row, rect.end_row, rect.start_col, rect.end_col);
        return 1;
    }
    static int moverect(VTermRect dest, VTermRect src, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        bool whole_width = src.start_col == 0 && src.end_col == self->columns_ &&
                           dest.start_col == 0 && dest.end_col == self->columns_;
        if (whole_width && src.start_row != dest.start_row) {
            int lines = src.start_row - dest.start_row;
            int top = std::min(src.start_row, dest.start_row);
            int bottom = std::max(src.end_row, dest.end_row) - 1;
            self->scrolls_.push_back({top, bottom, lines});
            // What was written moves with the rows; the rows it leaves are
            // erased, which libvterm reports as damage.
            self->move_written(dest.start_row, src.start_row, dest.end_row - dest.start_row);
            return 1;
        }
        // Part of a row moved (characters inserted or deleted): the cells
        // it lands on count as written.
        self->mark_written(dest.start_row, dest.end_row, dest.start_col, dest.end_col);
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<TerminalScreen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
        // libvterm has damaged the whole screen when it put the main one back.
        if (prop == VTERM_PROP_ALTSCREEN && !value->boolean) self->main_screen_restored();
        return 1;
    }
    static int bell(void* user) {
        static_cast<TerminalScreen*>(user)->bell_ = true;
        return 1;
    }
    static void output(const char* bytes, size_t length, void* user) {
        static_cast<TerminalScreen*>(user)->to_program_.append(bytes, length);
    }
    static constexpr VTermScreenCallbacks screen() {
        VTermScreenCallbacks c{};
        c.damage = damage;
        c.moverect = moverect;
        c.settermprop = settermprop;
        c.sb_pushline = sb_pushline;
        c.bell = bell;
        return c;
    }
};

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      vterm_(vterm_new(rows, columns)),
      screen_(vterm_obtain_screen(vterm_)) {
    writes_.cells.assign(static_cast<size_t>(rows * columns), 0);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, TerminalCallbacks::output, this);
    static constexpr VTermScreenCallbacks callbacks = TerminalCallbacks::screen();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // The distribution's libvterm repeats the last character printed for
    // REP (CSI b) and loops without end when there has been none: a blank
    // printed where one is already, the cursor back home, gives it one.
    vterm_input_write(vterm_, " \r", 2);
    vterm_screen_flush_damage(screen_);
}

TerminalScreen::~TerminalScreen() {
    vterm_free(vterm_);
}

void TerminalScreen::feed(std::string_view output) {
    const std::string guarded = guard_.filter(output);
    if (guarded.empty()) return;
    if (!character_set_chosen_) character_set_chosen_ = chooses_character_set(guarded);
    // Runs of many plain lines (a program printing a long file or a count)
    // go apart from the rest; everything else as it came.
    const std::string_view text = guarded;
    const int enough = kFloodScreens * rows_;
    size_t handed = 0;
    size_t run_start = 0;
    int run_lines = 0;
    auto end_run = [&](size_t at) {
        if (run_lines >= enough) {
            write(text.substr(handed, run_start - handed));
            feed_flood(text.substr(run_start, at - run_start), run_lines);
            handed = at;
        }
        run_lines = 0;
    };
    for (size_t at = 0; at < text.size();) {
        if (const size_t length = plain_line(text.substr(at), columns_)) {
            if (run_lines++ == 0) run_start = at;
            at += length;
            continue;
        }
        end_run(at);
        const size_t line_end = text.find('\n', at);
        at = line_end == std::string_view::npos ? text.size() : line_end + 1;
    }
    end_run(text.size());
    write(text.substr(handed));
}

void TerminalScreen::write(std::string_view bytes) {
    if (bytes.empty()) return;
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void TerminalScreen::feed_flood(std::string_view lines, int count) {
    // The lines go as any output until one has been ended on the bottom
    // row (as many as take the cursor there, and that one): whether it
    // scrolled the whole screen shows whether the rest does.
    const int to_bottom = std::clamp(rows_ - 1 - cursor().row, 0, rows_ - 1);
    const size_t probe = after_lines(lines, 0, to_bottom);
    const size_t rest = after_lines(lines, probe, 1);
    write(lines.substr(0, probe));
    const uint64_t pushed = history_pushed_;
    write(lines.substr(probe, rest - probe));
    if (history_pushed_ != pushed + 1 || !plain_lines_scroll_whole_screen()) {
        write(lines.substr(rest));
        return;
    }
    // Each line from here would be written on the bottom row and scroll the
    // top one off: the rows above the cursor leave first, then the lines
    // but the last rows - 1, which stay on the screen.
    for (int row = 0; row < rows_ - 1; ++row) {
        std::vector<TerminalCell>& line = new_history_line();
        for (int column = 0; column < columns_; ++column) line.push_back(cell(row, column));
        while (!line.empty() && line.back() == TerminalCell{}) line.pop_back();
    }
    size_t from = rest;
    for (int leaving = count - (to_bottom + 1) - (rows_ - 1); leaving > 0; --leaving) {
        const size_t end = lines.find('\r', from);
        std::vector<TerminalCell>& line = new_history_line();
        for (size_t at = from; at < end; ++at) {
            TerminalCell printed;
            printed.character = static_cast<char32_t>(static_cast<uint8_t>(lines[at]));
            line.push_back(printed);
        }
        while (!line.empty() && line.back() == TerminalCell{}) line.pop_back();
        from = end + 2;
    }
    // The lines that stay are drawn from the top of a cleared screen, which
    // leaves the cursor below them, where the scrolls would have.
    write("\x1b[H\x1b[2J");
    write(lines.substr(from));
}

bool TerminalScreen::plain_lines_scroll_whole_screen() {
    if (character_set_chosen_ || scrolls_.empty() ||
        scrolls_.back() != TerminalScroll{0, rows_ - 1, 1} ||
        cursor() != TerminalPosition{rows_ - 1, 0})
        return false;
    // The cells the history keeps of a line, as the pen draws them.
    const VTermState* state = vterm_obtain_state(vterm_);
    VTermValue value{};
    for (VTermAttr attribute : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
        vterm_state_get_penattr(state, attribute, &value);
        if (value.boolean) return false;
    }
    for (VTermAttr attribute : {VTERM_ATTR_FOREGROUND, VTERM_ATTR_BACKGROUND}) {
        vterm_state_get_penattr(state, attribute, &value);
        if (!is_default(value.color)) return false;
    }
    return true;
}

std::vector<TerminalCell>& TerminalScreen::new_history_line() {
    // The oldest line's room is used again: a program that prints many
    // short lines pays for their characters only.
    std::vector<TerminalCell> line;
    if (history_lines() >= kHistoryLines) {
        line = std::move(history_.front());
        history_.pop_front();
        line.clear();
    }
    history_.push_back(std::move(line));
    return history_.back();
}

TerminalCell TerminalScreen::cell(int row, int column) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw);
    return cell_of(raw);
}

TerminalCell TerminalScreen::history_cell(int line, int column) const {
    const std::vector<TerminalCell>& cells = history_[static_cast<size_t>(line)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)]
                                                   : TerminalCell{};
}

TerminalPosition TerminalScreen::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return {position.row, position.col};
}

std::vector<TerminalScroll> TerminalScreen::take_scrolls() {
    std::vector<TerminalScroll> taken;
    taken.swap(scrolls_);
    return taken;
}

TerminalWrites TerminalScreen::take_writes() {
    TerminalWrites taken{std::vector<uint8_t>(writes_.cells.size(), 0), false, false};
    std::swap(taken, writes_);
    return taken;
}

void TerminalScreen::mark_written(int top, int bottom, int left, int right) {
    top = std::max(top, 0);
    bottom = std::min(bottom, rows_);
    left = std::max(left, 0);
    right = std::min(right, columns_);
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            writes_.cells[static_cast<size_t>(row * columns_ + column)] = 1;
}

void TerminalScreen::move_written(int to, int from, int height) {
    auto row_at = [&](int row) {
        return writes_.cells.begin() + static_cast<std::ptrdiff_t>(row * columns_);
    };
    // Upward moves copy from the top, downward ones from the bottom, so that
    // no row is overwritten before it is copied.
    for (int i = 0; i < height; ++i) {
        const int k = to < from ? i : height - 1 - i;
        std::copy(row_at(from + k), row_at(from + k) + columns_, row_at(to + k));
    }
}

bool TerminalScreen::take_bell() {
    return std::exchange(bell_, false);
}

void TerminalScreen::main_screen_restored() {
    std::fill(writes_.cells.begin(), writes_.cells.end(), uint8_t{0});
    writes_.cleared = false;
    writes_.restored = true;
    // The moves were the alternate screen's.
    scrolls_.clear();
}

void TerminalScreen::key(TerminalKeyName key, int modifiers) {
    vterm_keyboard_key(vterm_, static_cast<VTermKey>(key), static_cast<VTermModifier>(modifiers));
}

void TerminalScreen::character(char32_t c, int modifiers) {
    vterm_keyboard_unichar(vterm_, static_cast<uint32_t>(c), static_cast<VTermModifier>(modifiers));
}

std::string TerminalScreen::take_input() {
    std::string taken;
    taken.swap(to_program_);
    return taken;
}

}  // namespace apps::bridge
