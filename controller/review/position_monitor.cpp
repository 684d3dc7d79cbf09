/*
 * Says where a cursor is, and watches chosen screen places for change by comparing sums of their
 * bytes. The spots in the settings and the sums in the monitor state belong together by index, so
 * adding or removing a spot has to change both. Each monitor_check looks at one spot in turn and,
 * if its sum differs, stores the new one and has the frame around the spot spoken.
 * monitor_recompute takes fresh sums for the whole table, so that what is already on the screen is
 * not announced as a change.
 */
#include "controller/machine/beeps.h"
#include "controller/review/position_monitor.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "controller/commands/command_numbers.h"
#include "controller/commands/command_opening.h"
#include "controller/review/review_part.h"
#include "controller/review/frames.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/speak_text.h"

namespace controller {

namespace {

constexpr std::string_view kRow = "row ";
constexpr std::string_view kColumn = " column ";
constexpr std::string_view kPage = " page ";
constexpr std::string_view kMonitorName = "monitor ";

constexpr uint16_t kTableFullHz = 87;
constexpr uint32_t kTableFullTicks = 2;

// Appends to a buffer it does not own and cuts off what no longer fits. The length must not exceed
// the buffer's size, because the room left is an unsigned difference.
struct TextBuilder {
    std::span<char> out;
    size_t length = 0;

    void add(std::string_view text) {
        size_t n = std::min(text.size(), out.size() - length);
        std::copy_n(text.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(length));
        length += n;
    }
    void add(int number) {
        // Eight characters are ample for the rows, columns and pages added here; a longer number
        // would not fit.
        std::array<char, 8> digits{};
        auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
        add(std::string_view(digits.data(), static_cast<size_t>(result.ptr - digits.data())));
    }
};

uint8_t active_display_page(const ReviewPart& resident) {
    // The mask acts as a remainder only while kDisplayPages is a power of two.
    return static_cast<uint8_t>(resident.screen.video_state.active_page & (kDisplayPages - 1));
}

// The page a spot is read on: the YARO cursor's while it is active, else
// the one shown.
uint8_t monitored_page(const ReviewPart& resident) {
    if (yaro_is_active(resident))
        return static_cast<uint8_t>(resident.screen.yaro_page & (kDisplayPages - 1));
    return active_display_page(resident);
}

// The 30th spot fills the table: the same low beep as a refusal in the
// menus.
void table_full_beep(ReviewPart& resident) {
    speaker_beep(resident, kTableFullHz, kTableFullTicks);
}

}  // namespace

size_t row_column_text(int row, int column, std::span<char> out) {
    TextBuilder text{out};
    text.add(kRow);
    // Rows and columns count from 0 inside the program and from 1 in speech: 0 and 0 are said as
    // "row 1 column 1".
    text.add(row + 1);
    text.add(kColumn);
    text.add(column + 1);
    return text.length;
}

void position_speak(ReviewPart& resident) {
    clear_spelling(resident.text);
    ScreenModel& screen = resident.screen;
    video_refresh(resident);
    const uint8_t shown = active_display_page(resident);
    int row = 0;
    int column = 0;
    uint8_t page = shown;
    // The position comes from the YARO cursor if it is active, else from the saved PC cursor of
    // the shown page, and only without a saved one from a fresh read.
    if (yaro_is_active(resident)) {
        row = yaro_row(screen);
        column = yaro_col(screen);
        page = static_cast<uint8_t>(screen.yaro_page & (kDisplayPages - 1));
    } else if (screen.pc_saved) {
        row = screen.saved_pc_row[shown];
        column = screen.saved_pc_col[shown];
    } else {
        pc_cursor_read(resident, false);
        row = screen.pc_row;
        column = screen.pc_col;
    }

    std::array<char, 48> buffer{};
    TextBuilder text{buffer};
    // The length is carried over so that the page, if added, follows the text already in the
    // buffer.
    text.length = row_column_text(row, column, buffer);
    // The page is named only when the YARO cursor's page is not the one shown. It is said as
    // stored, from 0, unlike the row and column.
    if (shown != screen.yaro_page) {
        text.add(kPage);
        text.add(page);
    }
    TextRange& range = resident.text.range;
    set_plain_text(range, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()),
                                                   text.length));
    speak_text(resident, kChannelKeyboard, resident.settings.general.interruptable_keyboard.get());
    range.text_stride = kStrideCells;
}

void say_position(ReviewPart& resident) {
    if (command_opening(resident, command::kPosition)) return;
    position_speak(resident);
}

void say_inactive_position(ReviewPart& resident) {
    if (command_opening(resident, command::kInactivePosition)) return;
    const bool yaro = yaro_is_active(resident);
    // position_speak reports the active cursor, so the other one is made active for the call and
    // the first choice is put back afterwards.
    set_yaro_active(resident, !yaro);
    position_speak(resident);
    set_yaro_active(resident, yaro);
}

uint16_t monitor_sum(ReviewPart& resident, MonitorSpot spot, int page) {
    const pc::Memory& memory = resident.machine.memory;
    const uint32_t first = page_cell(resident, page, spot.row, spot.column);
    uint16_t sum = 0;
    // Consecutive bytes of video memory are added, so attributes count along with characters. The
    // sum wraps at 16 bits, and it is only ever compared for equality.
    for (uint32_t i = 0; i < kMonitorSumBytes; ++i)
        sum = static_cast<uint16_t>(sum + memory.read8(first + i));
    return sum;
}

void monitor_toggle(ReviewPart& resident) {
    speak_raw(resident, kMonitorName.data(), static_cast<int>(kMonitorName.size()) - 1,
              kChannelSpeechPad, resident.settings.general.interruptable_speech_pad.get());
    if (resident.modes.help_mode_flag) return;

    // The position must not cut "monitor " off.
    LeWord& interruptable = resident.settings.general.interruptable_keyboard;
    // The setting is changed only around this one call and must be put back, as position_speak
    // reads it from the settings.
    const uint16_t saved = interruptable.get();
    interruptable.set(0);
    position_speak(resident);
    interruptable.set(saved);

    video_refresh(resident);
    pc_cursor_read(resident, false);
    const ScreenPosition at = active_position(resident);
    MonitorTable& table = resident.settings.monitor_table;
    MonitorState& monitor = resident.monitor;
    const int count = std::min<int>(table.monitor_count, kMonitorSpots);
    for (int i = 0; i < count; ++i) {
        if (table.spots[i].row != at.row || table.spots[i].column != at.column) continue;
        // Spots and sums close the gap together. Removing index 1 of 5 moves 2 to 4 down to 1 to
        // 3, empties slot 4 and leaves a count of 4.
        for (int later = i + 1; later < count; ++later) {
            table.spots[later - 1] = table.spots[later];
            monitor.monitor_sums[later - 1] = monitor.monitor_sums[later];
        }
        table.spots[count - 1] = MonitorSpot{kNoSpot, kNoSpot};
        table.monitor_count = static_cast<uint8_t>(count - 1);
        // A value equal to the count makes the next check start again at spot 0.
        monitor.monitor_next = table.monitor_count;
        say_on_off(resident, 0);
        return;
    }
    // A full table takes no more: the beep, and no "on".
    if (count >= kMonitorSpots) {
        table_full_beep(resident);
        return;
    }
    const MonitorSpot spot{at.row, at.column};
    table.spots[count] = spot;
    // The sum is taken at once, so that the first check compares with what is on the screen now.
    monitor.monitor_sums[count] = monitor_sum(resident, spot, monitored_page(resident));
    table.monitor_count = static_cast<uint8_t>(count + 1);
    // The spot that fills the table is still stored, so "on" follows the beep.
    if (table.monitor_count == kMonitorSpots) table_full_beep(resident);
    say_on_off(resident, kFlagOn);
}

void monitor_check(ReviewPart& resident) {
    MonitorTable& table = resident.settings.monitor_table;
    const int count = std::min<int>(table.monitor_count, kMonitorSpots);
    // While the menu is open the sums stay as they are, so a change made meanwhile can still be
    // noticed after it closes.
    if (count == 0 || resident.menu_session.open) return;
    MonitorState& monitor = resident.monitor;
    // With three spots the calls go 0, 1, 2 and then 0 again.
    monitor.monitor_next = monitor.monitor_next >= count - 1 ? 0 : monitor.monitor_next + 1;

    video_refresh(resident);
    const uint8_t page = monitored_page(resident);
    const uint16_t sum = monitor_sum(resident, table.spots[monitor.monitor_next], page);
    if (sum == monitor.monitor_sums[monitor.monitor_next]) return;
    // Stored before speaking, so that the same change is not announced again on the next round.
    monitor.monitor_sums[monitor.monitor_next] = sum;

    monitor.speaking = kFlagOn;
    // frame_speak_monitored takes the spot and page from here, so both are set before it is
    // called.
    monitor.speaking_spot = monitor.monitor_next;
    monitor.speaking_page = page;
    clear_spelling(resident.text);
    frame_speak_monitored(resident);
    monitor.speaking = 0;
}

void monitor_recompute(ReviewPart& resident) {
    MonitorTable& table = resident.settings.monitor_table;
    MonitorState& monitor = resident.monitor;
    video_refresh(resident);
    const uint8_t page = monitored_page(resident);
    // A count from a file is a byte like any other: no more than the table holds.
    table.monitor_count = std::min<uint8_t>(table.monitor_count, kMonitorSpots);
    for (int i = 0; i < table.monitor_count; ++i)
        monitor.monitor_sums[i] = monitor_sum(resident, table.spots[i], page);
    // As after a removal, this makes the next check begin with spot 0.
    monitor.monitor_next = table.monitor_count;
}

void monitor_clear(ReviewPart& resident) {
    MonitorTable& table = resident.settings.monitor_table;
    table.spots.fill(MonitorSpot{kNoSpot, kNoSpot});
    table.monitor_count = 0;
    resident.monitor.monitor_sums.fill(0);
    resident.monitor.monitor_next = 0;
}

}  // namespace controller
