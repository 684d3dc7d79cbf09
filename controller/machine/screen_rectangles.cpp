/*
 * Works on the text screen directly in video memory: save, restore and paint each hand a small
 * visitor to for_each_cell, which finds the geometry, clips the rectangle and walks its cells. The
 * mode is asked of the BIOS on each call, since a program may change it between calls. The adapter
 * is examined once, and the answer stays in the machine part for later calls. Mode, row count and
 * adapter together decide the segment, the bounds and whether to wait for retrace.
 */
#include "controller/machine/screen_rectangles.h"

#include <algorithm>

#include "controller/machine/bios_calls.h"
#include "controller/machine/machine_part.h"
#include "pc/bios_equipment.h"
#include "pc/bios_video.h"
#include "pc/crtc.h"

namespace controller {

namespace {

// INT 10h function 12h with BL = 10h answers with BL (memory code) at most 3,
// BH (mono flag) at most 1 and CL (switch setting) below 12 when an EGA is
// there; without one BL stays 10h.
constexpr uint8_t kEgaMaxMemoryCode = 3;
constexpr uint8_t kEgaMaxMonoFlag = 1;
constexpr uint8_t kEgaSwitchLimit = 12;
constexpr uint8_t kModeNumberMask = 0x7F;  // bit 7: the EGA kept video memory
constexpr int kDefaultRows = 25;

// A retrace bit that never changes (no adapter at the status port) must not
// hang the machine.
constexpr int kRetracePatience = 0x4000;

uint16_t word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((high << 8) | low);
}

// Fills the shared record on the first call and returns it unchanged afterwards; known is set
// last, once the other fields hold their answers.
const VideoAdapterInfo& video_adapter(MachinePart& resident) {
    VideoAdapterInfo& info = resident.video_adapter;
    if (info.known) return info;
    uint8_t model = resident.machine.memory.read8(pc::kModelByte);
    info.pcjr = model == pc::model::kPcjr;
    info.convertible = model == pc::model::kConvertible;
    // No EGA is assumed on a PCjr or a Convertible.
    if (!info.pcjr && !info.convertible) {
        // BH and CX go in as 0xFF values so that a BIOS which ignores the call fails the tests
        // below: BL stays 16, above 3, BH stays 255, above 1, and CL stays 255, not below 12.
        BiosRegisters out = bios_call(resident, pc::kVideoInterrupt,
                                      {word(pc::video::kAlternateSelect, 0),
                                       word(0xFF, pc::video::kEgaInformation), 0xFFFF, 0});
        uint8_t memory_code = static_cast<uint8_t>(out.bx);
        uint8_t mono_flag = static_cast<uint8_t>(out.bx >> 8);
        uint8_t switches = static_cast<uint8_t>(out.cx);
        info.ega = memory_code <= kEgaMaxMemoryCode && mono_flag <= kEgaMaxMonoFlag &&
                   switches < kEgaSwitchLimit;
        info.ega_mono = info.ega && mono_flag == 1;
    }
    info.known = 1;
    return info;
}

// Graphics modes are refused because their memory is not laid out as character and attribute
// pairs.
bool text_mode(uint8_t mode) {
    return mode <= 3 || mode == pc::video::kMonoText;
}

// What the rectangle routines need to know about the screen.
struct Screen {
    int rows = kDefaultRows;
    int columns = 80;
    uint16_t segment = pc::kColourVideoSegment;
    bool snow = false;  // wait for horizontal retrace before each cell
};

// Fills screen and returns true only in a text mode. Zero columns are refused too, since clip
// would then pass std::clamp an upper bound of -1 below its lower bound of 0.
bool text_screen(MachinePart& resident, Screen& screen) {
    uint8_t mode = 0, columns = 0, page = 0;
    int colour = video_mode(resident, mode, columns, page);
    if (!text_mode(mode) || columns == 0) return false;
    const VideoAdapterInfo& adapter = video_adapter(resident);
    bool mono = mode == pc::video::kMonoText;
    screen.rows = screen_rows(resident);
    screen.columns = columns;
    screen.segment = mono ? pc::kMonoVideoSegment : pc::kColourVideoSegment;
    // An EGA may share the machine with a second adapter, so its display type must match the one
    // the equipment word names. A monochrome EGA while a colour display is active gives false: the
    // colour screen then belongs to the other adapter, and snow is waited for.
    bool ega_drives_display = adapter.ega && (adapter.ega_mono != 0) == (colour == 0);
    screen.snow = !mono && !adapter.convertible && !ega_drives_display;
    return true;
}

// Edges are inclusive, so left 0 and right 79 make a width of 80.
struct Rectangle {
    int top, left, bottom, right;
    int width() const { return right - left + 1; }
};

// Bottom and right are clamped from the already clipped top and left, so the result has at least
// one cell. On 25 rows, top 30 and bottom 40 both become 24; a bottom above the top gives the top
// row alone.
Rectangle clip(const Screen& screen, int top, int left, int bottom, int right) {
    Rectangle r;
    r.top = std::clamp(top, 0, screen.rows - 1);
    r.bottom = std::clamp(bottom, r.top, screen.rows - 1);
    r.left = std::clamp(left, 0, screen.columns - 1);
    r.right = std::clamp(right, r.left, screen.columns - 1);
    return r;
}

// The CGA shows snow when video memory is touched outside a retrace: wait
// for the end of the current one, then for the start of the next.
void wait_for_retrace(MachinePart& resident) {
    // Joining a retrace already in progress could leave too little of it for the access, hence two
    // loops, each with its own patience count.
    pc::Ports& ports = resident.machine.ports;
    for (int n = 0;
         n < kRetracePatience && (ports.in(pc::kColourStatus)&pc::kStatusHorizontalRetrace); ++n) {
    }
    for (int n = 0;
         n < kRetracePatience && !(ports.in(pc::kColourStatus)&pc::kStatusHorizontalRetrace); ++n) {
    }
}

// Visits the clipped rectangle's cells row by row: visit(cell address,
// index of the cell in the buffer). Stops when visit returns false.
template <typename Visit>
int for_each_cell(MachinePart& resident, int top, int left, int bottom, int right, Visit visit) {
    Screen screen;
    if (!text_screen(resident, screen)) return 0;
    Rectangle r = clip(screen, top, left, bottom, right);
    uint32_t stride = static_cast<uint32_t>(screen.columns) * 2;
    // Two bytes a cell: on 80 columns, row 2 and column 5 start 330 bytes into the segment, and
    // each following row is 160 further.
    uint32_t row_start = pc::linear(screen.segment, 0) +
                         (static_cast<uint32_t>(r.top) * screen.columns + r.left) * 2;
    int cells = 0;
    for (int row = r.top; row <= r.bottom; ++row, row_start += stride) {
        for (int column = 0; column < r.width(); ++column) {
            if (screen.snow) wait_for_retrace(resident);
            // The cell that visit refuses is not counted, so the result is the number of cells
            // really handled.
            if (!visit(row_start + static_cast<uint32_t>(column) * 2, cells)) return cells;
            ++cells;
        }
    }
    return cells;
}

}  // namespace

// The return value comes from the equipment word, while mode, columns and page come from the BIOS
// answer in AL, AH and BH.
int video_mode(MachinePart& resident, uint8_t& mode, uint8_t& columns, uint8_t& page) {
    bool mono_display =
        (bios_equipment(resident) & pc::equipment::kVideoMask) == pc::equipment::kVideoMono;
    BiosRegisters out =
        bios_call(resident, pc::kVideoInterrupt, {word(pc::video::kGetMode, 0), 0, 0, 0});
    // Without the mask, mode 3 set with bit 7 would read as 0x83 and not pass for a text mode.
    mode = static_cast<uint8_t>(out.ax & kModeNumberMask);
    columns = static_cast<uint8_t>(out.ax >> 8);
    page = static_cast<uint8_t>(out.bx >> 8);
    return mono_display ? 0 : 1;
}

int screen_rows(MachinePart& resident) {
    if (!video_adapter(resident).ega) return kDefaultRows;
    BiosRegisters out =
        bios_call(resident, pc::kVideoInterrupt,
                  {word(pc::video::kCharacterGenerator, pc::video::kFontInformation), 0, 0, 0});
    // DL holds the number of the last row, so 24 means 25 rows.
    return static_cast<uint8_t>(out.dx) + 1;
}

pc::FarPtr cell_address(MachinePart& resident, int row, int column) {
    uint8_t mode = 0, columns = 0, page = 0;
    video_mode(resident, mode, columns, page);
    if (row < 0 || column < 0 || row >= screen_rows(resident) || column >= columns) return {};
    uint16_t segment = pc::video::text_segment(mode);
    // On 80 columns, row 1 and column 2 give offset 164.
    return {segment, static_cast<uint16_t>((row * columns + column) * 2)};
}

int screen_save(MachinePart& resident, int top, int left, int bottom, int right,
                std::span<uint8_t> buffer, bool with_attributes) {
    pc::Memory& memory = resident.machine.memory;
    size_t cell_size = with_attributes ? 2 : 1;
    return for_each_cell(resident, top, left, bottom, right, [&](uint32_t cell, int index) {
        size_t at = static_cast<size_t>(index) * cell_size;
        // A cell must fit whole: a 5-byte buffer with attributes takes two cells, and the third,
        // needing bytes 4 and 5, ends the copy.
        if (at + cell_size > buffer.size()) return false;
        buffer[at] = memory.read8(cell);
        if (with_attributes) buffer[at + 1] = memory.read8(cell + 1);
        return true;
    });
}

int screen_restore(MachinePart& resident, int top, int left, int bottom, int right,
                   std::span<const uint8_t> buffer, int foreground, int background,
                   bool with_attributes) {
    pc::Memory& memory = resident.machine.memory;
    size_t cell_size = with_attributes ? 2 : 1;
    bool keep_attributes = !with_attributes && foreground == -1 && background == -1;
    // Background goes in the high four bits: foreground 7 on background 1 gives 0x17. The value
    // goes unused when the buffer brings attributes or the screen's are kept.
    uint8_t attribute = static_cast<uint8_t>(background * 16 + foreground);
    return for_each_cell(resident, top, left, bottom, right, [&](uint32_t cell, int index) {
        size_t at = static_cast<size_t>(index) * cell_size;
        if (at + cell_size > buffer.size()) return false;
        memory.write8(cell, buffer[at]);
        if (with_attributes)
            memory.write8(cell + 1, buffer[at + 1]);
        else if (!keep_attributes)
            memory.write8(cell + 1, attribute);
        return true;
    });
}

// Changes attribute bytes alone, so the characters stay as they are.
int screen_paint(MachinePart& resident, int top, int left, int bottom, int right, int foreground,
                 int background) {
    pc::Memory& memory = resident.machine.memory;
    uint8_t attribute = static_cast<uint8_t>(background * 16 + foreground);
    return for_each_cell(resident, top, left, bottom, right, [&](uint32_t cell, int) {
        memory.write8(cell + 1, attribute);
        return true;
    });
}

}  // namespace controller
