#pragma once
// The PC's screen in the user's terminal: video memory's 80 x 25 cells
// drawn with code page 437's glyphs as Unicode and the attribute byte as
// the terminal's 16 colours (or, for the monochrome adapter, as bold,
// underline and reverse), the hardware cursor where the CRTC has it, and
// below the screen a caption line for what is being spoken. Only cells
// that changed since the last drawing are drawn again.

#include <array>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kCaptionRow = kScreenRows;  // 0-based: the terminal's 26th row
constexpr int kTerminalRowsNeeded = kScreenRows + 1;

struct ScreenSnapshot {
    std::array<uint16_t, kScreenRows * kScreenColumns> cells{};  // character low, attribute high
    int cursor_row = -1;                                         // -1: no cursor shown
    int cursor_column = -1;
    bool monochrome = false;
    bool blink = true;    // attribute bit 7 blinks; otherwise it brightens the background
    std::string caption;  // the PC's bytes
    std::string status;   // the front end's own mark at the caption line's end (ASCII)
    friend bool operator==(const ScreenSnapshot&, const ScreenSnapshot&) = default;
};

// What the machine's display shows now: the page the CRTC starts at, its
// cursor unless hidden.
ScreenSnapshot snapshot(const pc::Machine& machine);

// The terminal's colour codes (SGR parameters, ";"-separated) for an
// attribute byte.
std::string sgr_for(uint8_t attribute, bool monochrome, bool blink);

class ScreenView {
public:
    // Output that brings the terminal from what was drawn last to `now`.
    std::string render(const ScreenSnapshot& now);
    // The next render draws everything (a new or resized terminal).
    void invalidate() { drawn_ = false; }

private:
    void draw_cell(std::string& out, int row, int column, uint16_t cell, const ScreenSnapshot& now);
    void draw_caption(std::string& out, const ScreenSnapshot& now);
    void move_to(std::string& out, int row, int column);

    bool drawn_ = false;
    ScreenSnapshot last_;
    // The terminal's cursor while drawing: -1 when not known.
    int row_ = -1;
    int column_ = -1;
    std::string pen_;  // SGR in effect, empty when not known
};

}  // namespace host
