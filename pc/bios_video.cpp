/*
 * Answers INT 10h natively: a short-lived object takes the caller's registers, works on the mode,
 * cursor, pages and text cells, and leaves its results in the same registers. The screen's state
 * lies in the BIOS data area, where programs can read or overwrite it, and cursor and page changes
 * also go to the CRTC. Setting a mode fills in the fields from which the other functions compute
 * addresses, so it has to come first. The teletype does its cursor, character and scroll work by
 * issuing INT 10h again, so calls nest.
 */
#include "pc/bios_video.h"

#include <algorithm>
#include <array>

#include "pc/bios_data.h"
#include "pc/bios_time.h"
#include "pc/machine.h"

namespace pc {

namespace {

struct ModeParameters {
    uint8_t columns;
    bool text;
    uint16_t page_size;   // bytes
    uint8_t mode_select;  // the CGA's mode control register
    uint8_t palette;      // the CGA's colour select register
};

// Indexed by mode number, so the order of the rows is fixed. The graphics modes also give their
// width in character columns, 8 pixels each.
constexpr std::array<ModeParameters, 8> kModes{{
    {40, true, 0x0800, 0x2C, 0x30},   // 0: 40 x 25 text, colour burst off
    {40, true, 0x0800, 0x28, 0x30},   // 1: 40 x 25 text
    {80, true, 0x1000, 0x2D, 0x30},   // 2: 80 x 25 text, colour burst off
    {80, true, 0x1000, 0x29, 0x30},   // 3: 80 x 25 text
    {40, false, 0x4000, 0x2A, 0x30},  // 4: 320 x 200, 4 colours
    {40, false, 0x4000, 0x2E, 0x30},  // 5: 320 x 200, colour burst off
    {80, false, 0x4000, 0x1E, 0x3F},  // 6: 640 x 200, 2 colours
    {80, true, 0x1000, 0x29, 0x30},   // 7: 80 x 25 monochrome text
}};

constexpr uint16_t kColourCursorShape = 0x0607;
constexpr uint16_t kMonoCursorShape = 0x0B0C;
constexpr uint16_t kModeControlOffset = 4;  // from the CRTC's index port
constexpr uint16_t kColourSelectOffset = 5;
// A cell is the character in the low byte and the attribute in the high one, so this is 0720h.
constexpr uint16_t kBlankCell = video::kBlank | (video::kNormalAttribute << 8);

// Text memory each adapter decodes at its segment.
constexpr uint32_t kEgaWindow = 0x8000;
constexpr uint32_t kCgaMemory = 0x4000;
constexpr uint32_t kMonoMemory = 0x1000;

// What the EGA reports: 256 KiB on a colour display, switches 1001 (an
// enhanced colour display), 14-line characters.
constexpr uint8_t kEgaCharHeight = 14;
constexpr uint8_t kEgaInfoMemory256K = 0x60;
constexpr int kEgaInfoMemoryShift = 5;
constexpr uint8_t kEgaInfoMemoryMask = 0x03;
constexpr uint8_t kEgaInfoMono = 0x02;
// The same bit as video::kKeepMemory in a mode number, which lets get_mode OR it straight into AL.
constexpr uint8_t kEgaInfoKeptMemory = 0x80;
constexpr uint8_t kEgaSwitchesEnhancedColour = 0x09;
constexpr uint8_t kEgaSwitchMask = 0x0F;  // the feature bits are above the switches
constexpr int kEgaFeatureShift = 4;
constexpr uint8_t kGraphicsFontVector = 0x1F;
constexpr uint8_t kEgaFontVector = 0x43;

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint32_t kBellHz = 896;
constexpr Clocks kBellDuration = 2 * kClocksPerTick;

constexpr uint16_t word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((high << 8) | low);
}

// One INT 10h call. Built afresh for each call: all its state is in the
// BIOS data area, the CRTC and video memory.
class Video {
  public:
    explicit Video(Machine& machine)
        : machine_(machine), memory_(machine.memory), regs_(machine.cpu.regs) {}

    void service();
    void set_mode(uint8_t requested);

  private:
    bool ega() const { return machine_.options().video == VideoAdapter::kEga; }
    bool mono() const { return machine_.options().video == VideoAdapter::kMono; }
    uint8_t mode() const { return bios::read8(memory_, bios::kVideoMode); }
    // The range check guards the table lookup, since a program may have stored any byte as the
    // mode.
    bool text_mode() const { return mode() < kModes.size() && kModes[mode()].text; }
    int columns() const { return bios::read8(memory_, bios::kVideoColumns); }
    // The EGA field holds the number of the last row, 24 after a mode set, hence the + 1.
    int rows() const { return ega() ? bios::read8(memory_, bios::kEgaRows) + 1 : video::kTextRows; }
    uint8_t active_page() const { return bios::read8(memory_, bios::kActivePage); }
    uint16_t page_size() const { return bios::read16(memory_, bios::kVideoPageSize); }
    uint32_t adapter_memory() const {
        return ega() ? kEgaWindow : mono() ? kMonoMemory : kCgaMemory;
    }
    // In mode 3 a page is 1000h bytes, so 4000h / 1000h gives the CGA 4 pages. A stored page size
    // beyond the adapter's memory gives 0, and select_page then refuses every page.
    int page_count() const {
        // A data area a program has overwritten must not stop the machine.
        if (page_size() == 0) return 1;
        return std::min<int>(bios::kVideoPages, static_cast<int>(adapter_memory() / page_size()));
    }

    // Video memory, at a byte offset from the adapter's segment; offsets
    // wrap within the memory the adapter has.
    uint32_t at(uint32_t offset) const {
        return linear(machine_.video_segment(), 0) + offset % adapter_memory();
    }
    // Two bytes per cell. In mode 3, page 1, row 2, column 5 is 1000h + (2 * 80 + 5) * 2 = 114Ah.
    // The result may lie past the adapter's memory; at() wraps it.
    uint32_t cell_offset(int page, int row, int column) const {
        return uint32_t{page_size()} * page + (uint32_t(row) * columns() + column) * 2;
    }

    void crtc_write(uint8_t reg, uint8_t value);
    void program_cursor();
    void store_cursor(int page, bios::CursorPosition position);

    void set_cursor_shape();
    void select_page();
    void scroll(bool up);
    void read_cell();
    void write_cells(bool with_attribute);
    void get_mode();
    void font_information();
    void ega_information();

    void teletype();
    // INT 10h as the BIOS issues it itself: through the vector table, so
    // that a program hooked there sees it.
    void call(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx);
    void call_set_cursor(uint8_t page, int row, int column);
    void call_scroll_line(uint8_t page);

    Machine& machine_;
    Memory& memory_;
    Registers& regs_;
};

// Dispatches on AH. Enabling interrupts can run a pending hardware handler first, but
// poll_interrupts restores the registers, so the caller's arguments are still intact at the
// switch.
void Video::service() {
    // As the IBM BIOS: interrupts stay enabled while the video services run.
    machine_.cpu.set_interrupt_flag(true);
    switch (regs_.ah()) {
        case video::kSetMode:
            set_mode(regs_.al());
            return;
        case video::kSetCursorShape:
            set_cursor_shape();
            return;
        case video::kSetCursor:
            // The position is stored as given, even outside the screen; text accesses made from it
            // later are wrapped by at().
            store_cursor(regs_.bh() & bios::kPageMask, {regs_.dh(), regs_.dl()});
            return;
        case video::kGetCursor: {
            bios::CursorPosition position = bios::cursor(memory_, regs_.bh() & bios::kPageMask);
            regs_.dx = word(position.row, position.column);
            regs_.cx = bios::read16(memory_, bios::kCursorShape);
            return;
        }
        case video::kSelectPage:
            select_page();
            return;
        case video::kScrollUp:
            scroll(true);
            return;
        case video::kScrollDown:
            scroll(false);
            return;
        case video::kReadCell:
            read_cell();
            return;
        case video::kWriteCell:
            write_cells(true);
            return;
        case video::kWriteChar:
            write_cells(false);
            return;
        case video::kTeletype:
            teletype();
            return;
        case video::kGetMode:
            get_mode();
            return;
        case video::kCharacterGenerator:
            font_information();
            return;
        case video::kAlternateSelect:
            ega_information();
            return;
        default:
            return;
    }
}

// The data area is written before the ports because crtc_write takes its port from there, and
// program_cursor the page, its start and the columns. A refused mode returns before anything has
// changed.
void Video::set_mode(uint8_t requested) {
    // Only the EGA honours the keep bit. On the other adapters it is just stripped, so 83h sets
    // mode 3 and clears the screen.
    bool keep_memory = ega() && (requested & video::kKeepMemory);
    uint8_t mode = requested & static_cast<uint8_t>(~video::kKeepMemory);
    // The monochrome adapter has one mode; the colour adapters have 0 to 6.
    if (mono())
        mode = video::kMonoText;
    else if (mode >= video::kMonoText)
        return;
    const ModeParameters& parameters = kModes[mode];
    uint16_t crtc_port = mono() ? kCrtcMonoIndex : kCrtcColourIndex;
    uint16_t cursor_shape = mono() ? kMonoCursorShape : kColourCursorShape;

    bios::write8(memory_, bios::kVideoMode, mode);
    // Written as a word, although columns() reads only its low byte.
    bios::write16(memory_, bios::kVideoColumns, parameters.columns);
    bios::write16(memory_, bios::kVideoPageSize, parameters.page_size);
    bios::write16(memory_, bios::kVideoPageStart, 0);
    for (int page = 0; page < bios::kVideoPages; ++page)
        bios::write16(memory_, static_cast<uint16_t>(bios::kCursorPositions + 2 * page), 0);
    bios::write16(memory_, bios::kCursorShape, cursor_shape);
    bios::write8(memory_, bios::kActivePage, 0);
    bios::write16(memory_, bios::kCrtcPort, crtc_port);
    bios::write8(memory_, bios::kModeSelect, parameters.mode_select);
    bios::write8(memory_, bios::kPalette, parameters.palette);
    if (ega()) {
        bios::write8(memory_, bios::kEgaRows, video::kTextRows - 1);
        // The qualified name is the field's place in the data area, the plain one the local value
        // 14.
        bios::write16(memory_, bios::kEgaCharHeight, kEgaCharHeight);
        bios::write8(memory_, bios::kEgaInfo,
                     kEgaInfoMemory256K | (keep_memory ? kEgaInfoKeptMemory : 0));
        bios::write8(memory_, bios::kEgaSwitches, kEgaSwitchesEnhancedColour);
    }

    machine_.ports.out(static_cast<uint16_t>(crtc_port + kModeControlOffset),
                       parameters.mode_select);
    if (!mono())
        machine_.ports.out(static_cast<uint16_t>(crtc_port + kColourSelectOffset),
                           parameters.palette);
    crtc_write(crtc::kCursorStart, static_cast<uint8_t>(cursor_shape >> 8));
    crtc_write(crtc::kCursorEnd, static_cast<uint8_t>(cursor_shape));
    crtc_write(crtc::kStartHigh, 0);
    crtc_write(crtc::kStartLow, 0);
    program_cursor();

    if (keep_memory) return;
    // Clears all the memory the adapter has, not just the visible page, so the other pages start
    // blank too.
    for (uint32_t offset = 0; offset < adapter_memory(); offset += 2)
        memory_.write16(at(offset), parameters.text ? kBlankCell : 0);
}

// The CRTC's registers are reached through a pair of ports: the register number goes to the first,
// then its value to the next one.
void Video::crtc_write(uint8_t reg, uint8_t value) {
    uint16_t port = bios::read16(memory_, bios::kCrtcPort);
    machine_.ports.out(port, reg);
    machine_.ports.out(static_cast<uint16_t>(port + 1), value);
}

// The CRTC counts cells, not bytes, hence the division by 2. With page 1 of mode 3 active, row 2,
// column 5 is 1000h / 2 + 165 = 8A5h.
void Video::program_cursor() {
    bios::CursorPosition position = bios::cursor(memory_, active_page());
    uint16_t address = static_cast<uint16_t>(bios::read16(memory_, bios::kVideoPageStart) / 2 +
                                             position.row * columns() + position.column);
    crtc_write(crtc::kCursorHigh, static_cast<uint8_t>(address >> 8));
    crtc_write(crtc::kCursorLow, static_cast<uint8_t>(address));
}

// Each page has its own cursor word, but the CRTC shows just one cursor. A move on a hidden page
// is only recorded, and select_page brings it to the hardware.
void Video::store_cursor(int page, bios::CursorPosition position) {
    bios::write16(memory_, static_cast<uint16_t>(bios::kCursorPositions + 2 * page),
                  word(position.row, position.column));
    if (page == active_page()) program_cursor();
}

void Video::set_cursor_shape() {
    bios::write16(memory_, bios::kCursorShape, regs_.cx);
    crtc_write(crtc::kCursorStart, regs_.ch());
    crtc_write(crtc::kCursorEnd, regs_.cl());
}

// A page the adapter has no room for is ignored. The new page and start must be stored before
// program_cursor, which reads both. Page 2 of mode 3 starts at byte 2000h, which the CRTC gets as
// cell 1000h.
void Video::select_page() {
    uint8_t page = regs_.al();
    if (page >= page_count()) return;
    uint16_t start = static_cast<uint16_t>(page * page_size());
    bios::write8(memory_, bios::kActivePage, page);
    bios::write16(memory_, bios::kVideoPageStart, start);
    crtc_write(crtc::kStartHigh, static_cast<uint8_t>((start / 2) >> 8));
    crtc_write(crtc::kStartLow, static_cast<uint8_t>(start / 2));
    program_cursor();
}

// Moves a window of the active page, with CH, CL as its top left corner and DH, DL as its bottom
// right, by AL lines. BH is the attribute of the lines that come in blank.
void Video::scroll(bool up) {
    if (!text_mode()) return;
    int top = regs_.ch(), left = regs_.cl();
    // Corners past the screen are pulled in, so DH = FFh means down to the last row.
    int bottom = std::min(int{regs_.dh()}, rows() - 1);
    int right = std::min(int{regs_.dl()}, columns() - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    int lines = regs_.al();
    // With lines equal to the height, the copy loops below have nothing to move and the whole
    // window is blanked; AL = 0 is thus the way to clear it.
    if (lines == 0 || lines > height) lines = height;
    uint16_t blank = word(regs_.bh(), video::kBlank);
    int page = active_page();

    auto copy_row = [&](int from, int to) {
        for (int column = left; column <= right; ++column)
            memory_.write16(at(cell_offset(page, to, column)),
                            memory_.read16(at(cell_offset(page, from, column))));
    };
    auto blank_row = [&](int row) {
        for (int column = left; column <= right; ++column)
            memory_.write16(at(cell_offset(page, row, column)), blank);
    };
    if (up) {
        // Rows are copied from the top down, because each source lies below its target and would
        // otherwise be overwritten before it is read. With rows 0 to 24 and one line, rows 1 to 24
        // move to 0 to 23 and row 24 is blanked.
        for (int row = top; row + lines <= bottom; ++row) copy_row(row + lines, row);
        for (int row = bottom - lines + 1; row <= bottom; ++row) blank_row(row);
    } else {
        // The mirror image: working from the bottom up keeps each source row intact until it has
        // been copied.
        for (int row = bottom; row - lines >= top; --row) copy_row(row - lines, row);
        for (int row = top; row < top + lines; ++row) blank_row(row);
    }
}

void Video::read_cell() {
    if (!text_mode()) return;
    int page = regs_.bh() & bios::kPageMask;
    bios::CursorPosition position = bios::cursor(memory_, page);
    // The word read puts the character in AL and the attribute in AH. In a graphics mode the early
    // return leaves AX as the caller had it.
    regs_.ax = memory_.read16(at(cell_offset(page, position.row, position.column)));
}

// Writes AL into CX cells from the page's cursor on; CX = 0 writes nothing. Without the attribute,
// the cells keep the colours they have.
void Video::write_cells(bool with_attribute) {
    if (!text_mode()) return;
    int page = regs_.bh() & bios::kPageMask;
    bios::CursorPosition position = bios::cursor(memory_, page);
    uint32_t offset = cell_offset(page, position.row, position.column);
    // The cursor does not move; a count past the end of the row goes on
    // into the next ones.
    for (uint16_t n = 0; n < regs_.cx; ++n, offset += 2) {
        memory_.write8(at(offset), regs_.al());
        if (with_attribute) memory_.write8(at(offset + 1), regs_.bl());
    }
}

void Video::get_mode() {
    uint8_t kept = ega() ? bios::read8(memory_, bios::kEgaInfo) & kEgaInfoKeptMemory : 0;
    // After mode 83h was set on an EGA, AL comes back as 83h: the kept bit lives in the EGA
    // information byte, not in the stored mode.
    regs_.set_al(mode() | kept);
    regs_.set_ah(static_cast<uint8_t>(columns()));
    regs_.set_bh(active_page());
}

void Video::font_information() {
    // Only the EGA has a character generator to ask about.
    if (!ega() || regs_.al() != video::kFontInformation) return;
    FarPtr font;
    if (regs_.bh() == 0)
        font = machine_.cpu.vector(kGraphicsFontVector);
    else if (regs_.bh() == 1)
        font = machine_.cpu.vector(kEgaFontVector);
    regs_.cx = bios::read16(memory_, bios::kEgaCharHeight);
    regs_.set_dl(bios::read8(memory_, bios::kEgaRows));
    regs_.es = font.segment;
    regs_.bp = font.offset;
}

void Video::ega_information() {
    // Without an EGA the call is unknown and BL stays 10h, which is how
    // programs tell.
    if (!ega() || regs_.bl() != video::kEgaInformation) return;
    // With the values set_mode stores, 60h and 09h, the answer is BH = 0, BL = 3, CH = 0 and CL =
    // 9. BL can only be 0 to 3, never the 10h that was passed in.
    uint8_t info = bios::read8(memory_, bios::kEgaInfo);
    uint8_t switches = bios::read8(memory_, bios::kEgaSwitches);
    regs_.set_bh((info & kEgaInfoMono) ? 1 : 0);
    regs_.set_bl((info >> kEgaInfoMemoryShift) & kEgaInfoMemoryMask);
    regs_.set_ch(switches >> kEgaFeatureShift);
    regs_.set_cl(switches & kEgaSwitchMask);
}

// Overwrites AX to DX and leaves the handler's results in them, so a caller that still needs its
// own values must save them first.
void Video::call(uint8_t function, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx) {
    regs_.ax = word(function, al);
    regs_.bx = bx;
    regs_.cx = cx;
    regs_.dx = dx;
    machine_.cpu.interrupt(kVideoInterrupt);
}

void Video::call_set_cursor(uint8_t page, int row, int column) {
    call(video::kSetCursor, 0, word(page, 0), 0,
         word(static_cast<uint8_t>(row), static_cast<uint8_t>(column)));
}

// Works from the stored cursor, so the teletype places the cursor on the last row before it calls
// this.
void Video::call_scroll_line(uint8_t page) {
    // The new line takes the attribute of the cell under the cursor.
    call(video::kReadCell, 0, word(page, 0), 0, 0);
    // In a graphics mode read_cell returns without touching AX, so AH would still be the function
    // number 08h; 0 is used instead.
    uint8_t attribute = text_mode() ? regs_.ah() : 0;
    int last_row = rows() - 1, last_column = columns() - 1;
    // CX = 0 and DX = the last row and column make the window the full screen: DX is 184Fh for 25
    // rows of 80.
    call(video::kScrollUp, 1, word(attribute, 0), 0,
         word(static_cast<uint8_t>(last_row), static_cast<uint8_t>(last_column)));
}

void Video::teletype() {
    // The nested calls below reuse the live registers, so the character and BL are taken from this
    // copy, which also serves to restore them at the end.
    Registers caller = regs_;
    uint8_t character = caller.al();
    // The teletype writes on the active page whatever BH says, as the IBM BIOS does.
    uint8_t page = active_page();
    call(video::kGetCursor, 0, word(page, 0), 0, 0);
    // Copied out at once, because the next nested call replaces DX.
    int row = regs_.dh(), column = regs_.dl();
    int last_row = rows() - 1;

    switch (character) {
        case kBell:
            bios_beep(machine_, kBellHz, kBellDuration);
            break;
        case kBackspace:
            // Only moves the cursor: the character stays, and at column 0 nothing happens.
            if (column > 0) call_set_cursor(page, row, column - 1);
            break;
        case kCarriageReturn:
            call_set_cursor(page, row, 0);
            break;
        case kLineFeed:
            if (row < last_row) {
                call_set_cursor(page, row + 1, column);
            } else {
                call_set_cursor(page, row, column);
                call_scroll_line(page);
            }
            break;
        default:
            call(video::kWriteChar, character, word(page, caller.bl()), 1, 0);
            // After column 79 of 80 the count reaches 80: row 10 continues at row 11, column 0,
            // while the last row returns to column 0 and scrolls, taking the attribute from that
            // first cell.
            if (++column < columns()) {
                call_set_cursor(page, row, column);
            } else if (row < last_row) {
                call_set_cursor(page, row + 1, 0);
            } else {
                call_set_cursor(page, row, 0);
                call_scroll_line(page);
            }
            break;
    }
    // The teletype returns every register as it found it.
    regs_ = caller;
}

}  // namespace

void install_video_bios(Machine& machine) {
    FarPtr service = machine.bios_code.add(
        "INT 10h video", [&machine] { Video(machine).service(); }, NativeExit::kIret);
    machine.cpu.set_vector(kVideoInterrupt, service);
}

// Runs directly rather than through the vector, so a program hooked on INT 10h does not see this
// mode change.
void set_video_mode(Machine& machine, uint8_t mode) {
    Video(machine).set_mode(mode);
}

}  // namespace pc
