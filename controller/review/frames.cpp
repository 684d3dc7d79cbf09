/*
 * Keeps the frame map, the review window and the active frame in step with the frame table in the
 * settings, and speaks frames from video memory. After a load, frames_after_load chooses the
 * active frame and frames_rebuild paints the map, sets the window and brings the YARO cursor
 * inside it. The map holds copies of frame numbers and flags, so frame_at and frame_cell_silent
 * see a changed record only once it has been painted again. Speaking takes its rectangle from the
 * record itself and needs the map only to find which frame covers a cell.
 */
#include "controller/review/frames.h"

#include <algorithm>
#include <string_view>

#include "controller/review/review_part.h"
#include "controller/review/position_monitor.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/char_class.h"
#include "controller/text/speak_text.h"

namespace controller {

namespace {

constexpr std::string_view kBlankRow = "blank";
constexpr std::string_view kCursorMoved = "yaro cursor moved to ";

// The space, 0x20, lies just below the range, so trailing spaces count as unreadable. Bytes above
// the range count as text only when is_letter accepts them.
constexpr uint8_t kFirstReadable = 0x21;
constexpr uint8_t kLastReadable = 0x7E;

// A record read from a file may hold any bytes: the map and the window
// only ever take the part of it that lies on the screen.
int clamp_row(int row) {
    return std::clamp(row, 0, kMapRows - 1);
}
int clamp_column(int column) {
    return std::clamp(column, 0, kMapColumns - 1);
}

// Unlike frame_record this does not check the number, so callers must pass 0 to kLastFrame.
FrameRecord& record_of(ReviewPart& resident, int frame) {
    return resident.settings.frame_table[static_cast<size_t>(frame)];
}

bool defined(const FrameRecord& record) {
    return record.marker != 0;
}

void paint_defined_frames(ReviewPart& resident) {
    // Frame 0 goes first, defined or not, because each later frame paints over what is there.
    // Where frames 3 and 7 overlap, the cell ends up belonging to 7.
    frame_paint(resident, 0);
    for (int frame = 1; frame <= kLastFrame; ++frame)
        if (defined(record_of(resident, frame))) frame_paint(resident, frame);
}

void speak_blank(ReviewPart& resident, bool interruptible) {
    speak_raw(resident, kBlankRow.data(), static_cast<int>(kBlankRow.size()) - 1,
              kChannelSpeechPad, interruptible);
}

// A row of a frame as the cells from its left to its right column, the end
// stepped back over what cannot be read and then forward once, so that one
// blank is kept after the text.
struct RowRange {
    // Memory addresses of the first cell and of the last one included, two bytes to a cell.
    uint32_t start = 0;
    uint32_t end = 0;
    bool blank = true;
};

RowRange trimmed_row(ReviewPart& resident, int page, int row, int left, int right) {
    const pc::Memory& memory = resident.machine.memory;
    RowRange range;
    range.start = page_cell(resident, page, row, left);
    int last = right - left;  // in cells from the start
    int end = last;
    auto unreadable = [&](int cell) {
        uint8_t c = memory.read8(range.start + static_cast<uint32_t>(cell) * 2);
        return c < kFirstReadable || (c > kLastReadable && !is_letter(c));
    };
    while (end >= 0 && unreadable(end)) --end;
    // With text in cells 0 and 1 of an 80-cell row, end stops at 1 and becomes 2, so the range
    // ends 4 bytes after its start. If the last cell is readable there is no step, as that would
    // leave the frame.
    if (end != last) ++end;
    range.end = range.start + static_cast<uint32_t>(std::max(end, 0)) * 2;
    // In a row of several cells, an empty one takes end down to -1 and the step makes it 0, while
    // text in the first cell alone gives 1. A right column before the left one also ends as blank.
    range.blank = end <= 0;
    return range;
}

void move_yaro_into_active_frame(ReviewPart& resident) {
    const FrameState& frames = resident.frames;
    // With frame 0 active the cursor stays where it is and nothing is said.
    if (frames.active_frame == 0) return;
    const ScreenModel& screen = resident.screen;
    int row = yaro_row(screen);
    int column = yaro_col(screen);
    if (row >= screen.window_top && row <= screen.window_bottom && column >= screen.window_left &&
        column <= screen.window_right)
        return;
    set_yaro_position(resident, screen.window_top, screen.window_left);

    // The opening words take 21 characters and the longest position on the screen, "row 25 column
    // 80", another 16, so the text fits.
    std::array<char, 64> text{};
    std::copy(kCursorMoved.begin(), kCursorMoved.end(), text.begin());
    size_t length = kCursorMoved.size();
    length += row_column_text(screen.window_top, screen.window_left,
                              std::span<char>(text).subspan(length));
    TextRange& range = resident.text.range;
    set_plain_text(range, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                   length));
    speak_text(resident, kChannelKeyboard,
               resident.settings.general.interruptable_keyboard.get());
    // The range is shared with the reading of screen rows, so it is left with the cell stride they
    // use.
    range.text_stride = kStrideCells;
}

}  // namespace

const FrameRecord& frame_record(const ReviewPart& resident, int frame) {
    // A number outside the table gives record 0 instead of an error, so callers always get a valid
    // reference.
    if (frame < 0 || frame > kLastFrame) frame = 0;
    return resident.settings.frame_table[static_cast<size_t>(frame)];
}

void frame_paint(ReviewPart& resident, int frame) {
    const FrameRecord& record = frame_record(resident, frame);
    const FrameMapCell cell{static_cast<uint8_t>(frame), record.flags};
    // Only the far edges are limited. A record with top 200 has its bottom limited to 24 at most,
    // so the loop does not run and nothing is painted.
    const int bottom = clamp_row(record.bottom);
    const int right = clamp_column(record.right);
    auto& map = resident.frames.frame_map;
    for (int row = record.top; row <= bottom; ++row)
        for (int column = record.left; column <= right; ++column)
            map[static_cast<size_t>(row * kMapColumns + column)] = cell;
}

void frames_reset(ReviewPart& resident) {
    resident.settings.frame_table.fill(kDefaultFrame);
    frame_paint(resident, 0);
}

void frames_rebuild(ReviewPart& resident) {
    FrameState& frames = resident.frames;
    paint_defined_frames(resident);
    frames.last_frame_number = frames.active_frame;
    const FrameRecord& active = frame_record(resident, frames.active_frame);
    ScreenModel& screen = resident.screen;
    screen.window_top = static_cast<uint8_t>(clamp_row(active.top));
    screen.window_bottom = static_cast<uint8_t>(clamp_row(active.bottom));
    screen.window_left = static_cast<uint8_t>(clamp_column(active.left));
    screen.window_right = static_cast<uint8_t>(clamp_column(active.right));
    // This comes last because it tests the cursor against the window just set.
    move_yaro_into_active_frame(resident);
}

void frames_after_load(ReviewPart& resident) {
    uint8_t active = 0;
    // Going down from the highest number, the first hit wins: with 2 and 5 both marked active, 5
    // is chosen and the mark on 2 stays.
    for (int frame = kLastFrame; frame >= 1; --frame) {
        const FrameRecord& record = record_of(resident, frame);
        if (defined(record) && (record.flags & kFrameActive)) {
            active = static_cast<uint8_t>(frame);
            break;
        }
    }
    resident.frames.active_frame = active;
    // The flag is set before the rebuild because painting copies it into the map. This also marks
    // frame 0 when no other frame was found.
    record_of(resident, active).flags |= kFrameActive;
    frames_rebuild(resident);
}

uint8_t frame_at(const ReviewPart& resident, int row, int column) {
    // A place off the screen is answered for the nearest edge cell: row 30, column 90 becomes row
    // 24, column 79, which is map index 1999.
    return resident.frames.frame_map[static_cast<size_t>(clamp_row(row) * kMapColumns +
                                                         clamp_column(column))]
        .frame;
}

bool frame_cell_silent(const ReviewPart& resident, int row, int column) {
    return (resident.frames.frame_map[static_cast<size_t>(clamp_row(row) * kMapColumns +
                                                          clamp_column(column))]
                .flags &
            kFrameSilent) != 0;
}

void frame_speak_rows(ReviewPart& resident, int frame, int page, FrameSpeakMode mode) {
    video_refresh(resident);
    const FrameRecord& record = frame_record(resident, frame);
    const int top = clamp_row(record.top);
    const int bottom = clamp_row(record.bottom);
    const int left = clamp_column(record.left);
    const int right = clamp_column(record.right);
    const int first_interruptible = mode == FrameSpeakMode::kDialog ? 1 : 0;

    // The whole frame is looked at before anything is spoken, so that an empty frame gives one
    // "blank" and not one for each row.
    bool any_text = false;
    for (int row = top; row <= bottom && !any_text; ++row)
        any_text = !trimmed_row(resident, page, row, left, right).blank;
    if (!any_text) {
        speak_blank(resident, first_interruptible);
        return;
    }

    TextState& text = resident.text;
    int interruptible = first_interruptible;
    for (int row = top; row <= bottom; ++row) {
        RowRange range = trimmed_row(resident, page, row, left, right);
        if (range.blank) {
            speak_blank(resident, interruptible);
        } else {
            set_memory_range(text.range, resident.machine.memory, range.start, range.end,
                             kStrideCells);
            speak_text(resident, kChannelSpeechPad, interruptible);
        }
        // Later rows must not interrupt, or each would cut off the row before it.
        interruptible = 0;
    }
}

int frame_named_by(const ReviewPart& resident, uint8_t letter) {
    const MenuSession& menu_session = resident.menu_session;
    const bool yaro = letter == 'J' || (letter == 'A' && menu_session.yaro_active);
    if (yaro) return frame_at(resident, yaro_row(resident.screen), yaro_col(resident.screen));
    if (letter == 'P' || letter == 'A')
        return frame_at(resident, menu_session.pc_row, menu_session.pc_col);
    // Frame 0 is a valid answer, so no frame has to be shown by a negative number.
    return -1;
}

void frame_speak_monitored(ReviewPart& resident) {
    // The monitor speaking flag stays clear of result_spoken: that is the
    // menus' own, and the next menu must still say it is leaving.
    const MonitorState& monitor = resident.monitor;
    // The spot and page must have been set by monitor_check before this is called. A spot that no
    // defined frame covers leads to frame 0.
    const MonitorSpot spot = resident.settings.monitor_table.spots[monitor.speaking_spot];
    frame_speak_rows(resident, frame_at(resident, spot.row, spot.column), monitor.speaking_page,
                     FrameSpeakMode::kMonitor);
}

}  // namespace controller
