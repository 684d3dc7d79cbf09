// Arbitrary program output through the bridge's path to the PC's screen:
// the sequence guard and libvterm (the terminal), the colours and stand-in
// characters of the PC, and the screen mirror's video calls. Besides what
// the sanitizers catch: the cursor stays on the screen, every video call
// is inside it, and the calls the mirror makes bring a PC screen to exactly
// the screen it wanted, after every piece of output.
//
// Input: the output, cut into pieces at each byte 0xFF (the byte itself is
// never valid UTF-8, so the cut costs the program's output nothing).

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "apps/bridge/highlight_tracker.h"
#include "apps/bridge/pc_attribute.h"
#include "apps/bridge/screen_mirror.h"
#include "apps/bridge/stand_ins.h"
#include "apps/bridge/terminal_screen.h"

namespace {

using namespace apps::bridge;

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr char kCut = '\xFF';

void check(bool condition) {
    if (!condition) std::abort();
}

// The video BIOS's functions 01h, 02h, 06h/07h and 09h, and cells put
// straight into video memory, on a screen of cells.
class PcScreen : public VideoCalls {
public:
    PcScreen() : cells_(kRows * kColumns) {}
    void set_cursor(int row, int column) override {
        check(row >= 0 && row < kRows && column >= 0 && column < kColumns);
        row_ = row;
        column_ = column;
    }
    void write(PcCell cell, int count) override {
        int at = row_ * kColumns + column_;
        check(count >= 1 && at + count <= kRows * kColumns);
        for (int i = 0; i < count; ++i) cells_[static_cast<size_t>(at + i)] = cell;
    }
    void scroll(int top, int bottom, int lines, uint8_t fill) override {
        check(top >= 0 && top <= bottom && bottom < kRows);
        const int height = bottom - top + 1;
        const int moved = lines == 0 || std::abs(lines) >= height ? height : std::abs(lines);
        std::vector<PcCell> band(cells_.begin() + top * kColumns,
                                 cells_.begin() + (bottom + 1) * kColumns);
        for (int row = 0; row < height; ++row) {
            int from = lines > 0 ? row + moved : row - moved;
            for (int column = 0; column < kColumns; ++column) {
                PcCell cell{' ', fill};
                if (moved < height && from >= 0 && from < height)
                    cell = band[static_cast<size_t>(from * kColumns + column)];
                cells_[static_cast<size_t>((top + row) * kColumns + column)] = cell;
            }
        }
    }
    void show_cursor(bool) override {}
    void put(int row, int column, PcCell cell) override {
        check(row >= 0 && row < kRows && column >= 0 && column < kColumns);
        cells_[static_cast<size_t>(row * kColumns + column)] = cell;
    }
    const std::vector<PcCell>& cells() const { return cells_; }

private:
    std::vector<PcCell> cells_;
    int row_ = 0;
    int column_ = 0;
};

// The PC's character for the program's, as the bridge finds it.
uint8_t pc_character(char32_t c) {
    static StandIns stand_ins;
    return stand_ins.pc_form(c)[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view output(reinterpret_cast<const char*>(data), size);
    TerminalScreen terminal(kRows, kColumns);
    PcScreen pc;
    ScreenMirror mirror(pc, kRows, kColumns);
    mirror.clear();
    while (true) {
        size_t cut = output.find(kCut);
        terminal.feed(output.substr(0, cut));
        terminal.take_input();
        TerminalPosition cursor = terminal.cursor();
        check(cursor.row >= 0 && cursor.row < kRows && cursor.column >= 0 &&
              cursor.column <= kColumns);
        std::vector<PcCell> wanted(kRows * kColumns);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                TerminalCell cell = terminal.cell(row, column);
                wanted[static_cast<size_t>(row * kColumns + column)] = {
                    pc_character(cell.character), pc_attribute(cell)};
            }
        std::vector<TerminalScroll> scrolls = terminal.take_scrolls();
        for (const TerminalScroll& scroll : scrolls)
            check(scroll.top >= 0 && scroll.top <= scroll.bottom && scroll.bottom < kRows);
        // As after a key: a bar that moved is written first, colour changes
        // elsewhere put unheard; the screen comes out the same.
        std::optional<CellRun> bar = moved_highlight(mirror.shown(), wanted, kRows, kColumns);
        if (bar)
            check(bar->row >= 0 && bar->row < kRows && bar->column < bar->end &&
                  bar->end <= kColumns);
        mirror.present(wanted, cursor, terminal.cursor_visible(), scrolls, bar,
                       terminal.take_writes(), TypedKey{cursor, 'x'});
        check(mirror.shown() == wanted);
        check(pc.cells() == wanted);
        if (cut == std::string_view::npos) break;
        output.remove_prefix(cut + 1);
    }
    return 0;
}
