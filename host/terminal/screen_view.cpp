/*
 * Draws the PC's text screen on an ANSI terminal by sending differences. snapshot copies the
 * visible cells and the cursor out of the machine; render compares them with last_, draws what
 * changed through draw_cell and draw_caption, and keeps the new snapshot. row_, column_ and pen_
 * mirror the terminal across calls, so moves and colour codes already in effect are not sent
 * again. Other output that moves the terminal's cursor or changes its colours has to be followed
 * by invalidate.
 */
#include "host/terminal/screen_view.h"

#include <array>

#include "pc/bios_data.h"
#include "pc/cp437.h"

namespace host {

namespace {

// The PC's colour numbers (blue 1, green 2, red 4) as the terminal's
// (red 1, green 2, blue 4).
constexpr std::array<int, 8> kPcToTerminal{0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kBlinkEnabled = 0x20;  // the colour adapter's mode control register
constexpr uint8_t kIntensity = 0x08;
constexpr uint8_t kBlinkBit = 0x80;

}  // namespace

ScreenSnapshot snapshot(const pc::Machine& machine) {
    ScreenSnapshot shot;
    const uint32_t base = pc::linear(machine.video_segment(), 0);
    const uint16_t start = machine.crtc.start_address();
    // The start address counts characters, two bytes each, and the byte offset wraps at 32 KB:
    // with a start of 0x3FFF the first cell is read at 0x7FFE and the second at 0.
    for (int i = 0; i < kScreenRows * kScreenColumns; ++i)
        shot.cells[static_cast<size_t>(i)] =
            machine.memory.read16(base + (uint32_t{start} + uint32_t(i)) * 2 % 0x8000);
    // Signed, because the cursor may lie before the page shown; the snapshot then keeps its -1.
    // With a start of 2048, a cursor at 2133 is cell 85: row 1, column 5.
    int cursor = int{machine.crtc.cursor_address()} - int{start};
    if (!machine.crtc.cursor_hidden() && cursor >= 0 && cursor < kScreenRows * kScreenColumns) {
        shot.cursor_row = cursor / kScreenColumns;
        shot.cursor_column = cursor % kScreenColumns;
    }
    shot.monochrome = machine.options().video == pc::VideoAdapter::kMono;
    shot.blink = shot.monochrome ||
                 (pc::bios::read8(machine.memory, pc::bios::kModeSelect) & kBlinkEnabled) != 0;
    return shot;
}

// The result begins with 0, a reset, so it describes the whole pen whatever was in effect before.
// In colour, 0x9F gives "0;97;44;5" where bit 7 blinks and "0;97;104" where it brightens.
std::string sgr_for(uint8_t attribute, bool monochrome, bool blink) {
    int foreground = attribute & 0x0F;
    int background = attribute >> 4 & 0x07;
    bool blinking = blink && (attribute & kBlinkBit);
    std::string sgr = "0";
    if (monochrome) {
        // The monochrome adapter knows underline (foreground 1), reverse
        // (7 on 0 turned round), hidden (0 on 0) and intensity.
        int plain = attribute & 0x77;
        // Intensity and blinking are masked out of plain, so 0x78 is still reverse; 0x09 gives
        // "0;4;1", underlined and bold.
        if (plain == 0x70)
            sgr += ";7";
        else if (plain == 0x00)
            sgr += ";8";
        else if ((attribute & 0x07) == 0x01)
            sgr += ";4";
        if (attribute & kIntensity) sgr += ";1";
    } else {
        sgr += ';';
        sgr += std::to_string((foreground & kIntensity ? 90 : 30) + kPcToTerminal[foreground & 7]);
        bool bright_background = !blink && (attribute & kBlinkBit);
        sgr += ';';
        sgr += std::to_string((bright_background ? 100 : 40) + kPcToTerminal[background]);
    }
    if (blinking) sgr += ";5";
    return sgr;
}

std::string ScreenView::render(const ScreenSnapshot& now) {
    std::string body;
    // The same attribute byte turns into other codes when the adapter or the meaning of bit 7
    // changes, so unchanged cells have to be drawn too.
    bool everything = !drawn_ || now.monochrome != last_.monochrome || now.blink != last_.blink;
    if (!drawn_) {
        // Attributes are reset before the clearing, which may fill with the current background.
        // The emptied pen_ matches no code string, so the first cell sends its own.
        body += "\x1b[0m\x1b[2J";
        pen_.clear();
        row_ = column_ = -1;
    }
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            size_t at = static_cast<size_t>(row * kScreenColumns + column);
            if (!everything && now.cells[at] == last_.cells[at]) continue;
            draw_cell(body, row, column, now.cells[at], now);
        }
    }
    if (!drawn_ || now.caption != last_.caption || now.status != last_.status)
        draw_caption(body, now);
    // Compared before last_ is overwritten: a cursor that moved while no cell changed still has to
    // be sent.
    bool cursor_moved =
        !drawn_ || now.cursor_row != last_.cursor_row || now.cursor_column != last_.cursor_column;
    drawn_ = true;
    last_ = now;
    if (body.empty() && !cursor_moved) return {};

    // The cursor is hidden while drawing, so it does not run across the
    // screen, and shown where the PC has it.
    std::string out = "\x1b[?25l" + body;
    if (now.cursor_row >= 0) {
        move_to(out, now.cursor_row, now.cursor_column);
        out += "\x1b[?25h";
    }
    return out;
}

void ScreenView::draw_cell(std::string& out, int row, int column, uint16_t cell,
                           const ScreenSnapshot& now) {
    std::string pen = sgr_for(static_cast<uint8_t>(cell >> 8), now.monochrome, now.blink);
    move_to(out, row, column);
    if (pen != pen_) {
        out += "\x1b[" + pen + "m";
        pen_ = pen;
    }
    pc::append_utf8(out, pc::unicode_from_cp437(static_cast<uint8_t>(cell)));
    // After the last column the terminal waits to wrap: where its cursor
    // is then is better not assumed.
    if (++column_ >= kScreenColumns) row_ = column_ = -1;
}

void ScreenView::draw_caption(std::string& out, const ScreenSnapshot& now) {
    move_to(out, kCaptionRow, 0);
    out += "\x1b[0m";
    pen_.assign(1, '0');
    std::string text = pc::utf8_from_cp437(now.caption);
    // One line: what does not fit is cut, at a character's start.
    int width = kScreenColumns - static_cast<int>(now.status.size()) - (now.status.empty() ? 0 : 1);
    // The text is fitted by characters, not bytes. A status of "NO SOUND" takes 8 columns and a
    // gap 1, which leaves 80 - 8 - 1 = 71 for the caption.
    std::string fitted;
    int columns = 0;
    for (size_t i = 0; i < text.size() && columns < width;) {
        size_t length = 1;
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        std::string piece = text.substr(i, length);
        for (char& c : piece)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        fitted += piece;
        i += length;
        ++columns;
    }
    // Erasing to the line's end removes what is left of a longer caption and of the old status, so
    // the new status has to be written after it.
    out += fitted + "\x1b[K";
    if (!now.status.empty()) {
        move_to(out, kCaptionRow, kScreenColumns - static_cast<int>(now.status.size()));
        out += "\x1b[7m" + now.status + "\x1b[0m";
    }
    row_ = column_ = -1;
}

void ScreenView::move_to(std::string& out, int row, int column) {
    // An unknown position, -1, equals no target, so the move is sent; the cell right after the one
    // just drawn needs none.
    if (row == row_ && column == column_) return;
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    row_ = row;
    column_ = column;
}

}  // namespace host
