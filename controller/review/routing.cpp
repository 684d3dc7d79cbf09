#include "controller/review/routing.h"

#include <cstdlib>
#include <string_view>

#include "controller/commands/command_numbers.h"
#include "controller/commands/command_opening.h"
#include "controller/commands/mode_state.h"
#include "controller/review/review_part.h"
#include "controller/machine/machine_routines.h"
#include "controller/review/reading.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "pc/bios_keyboard.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {


// The click of an audible route falls with the cursor: 500 Hz on row 0,
// 140 Hz on row 24.
constexpr uint16_t kClickTopHz = 500;
constexpr uint16_t kClickHzPerRow = 15;
constexpr int kHorizontalClickIterations = 1500;
constexpr int kVerticalClickIterations = 2000;

constexpr uint16_t kSuccessHz = 254;
constexpr uint32_t kSuccessTicks = 2;
constexpr uint16_t kFailureHz = 87;
constexpr uint32_t kAudibleFailureTicks = 8;
constexpr uint32_t kFailureTicks = 1;

// Rows 3, 12, 15, 16 and 19, counted from row 3 in 160-byte rows.
constexpr uint16_t kSignatureFirstRow = 3;
constexpr uint16_t kSignatureRowsAfterFirst[] = {0, 9, 12, 13, 16};
constexpr uint16_t kSignatureRowBytes = 160;
constexpr uint16_t kSignatureCells = 80;

constexpr std::string_view kPcCursorName = "p c cursor ";
constexpr std::string_view kYaroCursorName = "yaro cursor ";
constexpr std::string_view kChangeRouteName = "change route ";
constexpr std::string_view kControlsName = "controls";
constexpr std::string_view kSinglesName = "singles";

bool is_read(uint8_t request) {
    return request == pc::keyboard_service::kRead || request == pc::keyboard_service::kReadEnhanced;
}

bool is_status(uint8_t request) {
    return request == pc::keyboard_service::kStatus ||
           request == pc::keyboard_service::kStatusEnhanced;
}

// The application waits for a key: it reads one, or, in a terminal
// session, asks whether one is there, which such a program does only
// once its screen is drawn.
bool application_waits(const ReviewPart& resident, uint8_t request) {
    return is_read(request) || (resident.mode_state.terminal_session && is_status(request));
}

void speak_keyboard(ReviewPart& resident, std::string_view text, bool interruptable) {
    speak_raw(resident, text.data(), static_cast<int>(text.size()) - 1, kChannelKeyboard,
              interruptable);
}

void reset_paces(RouteState& route) {
    route.route_vertical_pace = kVerticalPace;
    route.route_horizontal_pace = kHorizontalPace;
}

void route_success(ReviewPart& resident) {
    RouteState& route = resident.route;
    route.route_active = 0;
    if (route.route_audible) speaker_beep(resident, kSuccessHz, kSuccessTicks);
    route.route_audible = 0;
    resident.reading.move_failed = 0;
    reset_paces(route);
}

void route_failure(ReviewPart& resident) {
    RouteState& route = resident.route;
    route.route_active = 0;
    reset_paces(route);
    speaker_beep(resident, kFailureHz, route.route_audible ? kAudibleFailureTicks : kFailureTicks);
    route.route_audible = 0;
    resident.reading.move_failed = kFlagOn;
}

// The help-mode name (and nothing else), or the name said as the command
// acts unless a macro plays quietly. True when the command is to stop.
bool named_route_command(ReviewPart& resident, uint8_t number) {
    clear_spelling(resident.text);
    if (resident.modes.help_mode_flag) {
        speak_command_name(resident, number, kChannelKeyboard,
                           keyboard_interruptable(resident.settings));
        return true;
    }
    if (!resident.modes.no_interrupt_mode)
        speak_command_name(resident, number, kChannelKeyboard,
                           keyboard_interruptable(resident.settings));
    return false;
}

}  // namespace

void route_start(ReviewPart& resident, uint8_t kind, int row, int column, bool audible) {
    RouteState& route = resident.route;
    route.route_kind = kind;
    route.route_target_row = static_cast<int16_t>(row);
    route.route_target_column = static_cast<int16_t>(column);
    route.route_target_position = static_cast<int16_t>(row * kCursorColumns + column);
    route.route_active = kFlagOn;
    // The hook's next step then knows the route is new.
    resident.command_pass.continue_flag = 0;
    if (audible) route.route_audible = kFlagOn;
}

bool route_in_progress(const ReviewPart& resident) {
    return resident.route.route_active != 0;
}

bool route_step(ReviewPart& resident, uint8_t request) {
    RouteState& route = resident.route;
    CommandPass& pass = resident.command_pass;
    if (!route.route_active) return false;
    // The step a command asks for when it starts a route.
    const bool new_route = !pass.continue_flag;
    if (new_route) route.route_best_distance = kNoDistance;
    if (is_status(request)) ++route.route_polls;
    pass.continue_flag = kFlagOn;
    int capacity = 0;
    const bool buffer_empty = key_free(resident, capacity) == capacity;
    pc_cursor_read(resident, false);
    const int row = resident.screen.pc_row;
    const int column = resident.screen.pc_col;
    const int position = row * kCursorColumns + column;

    int distance = 0;
    uint8_t scan = 0;
    const bool vertical = row != route.route_target_row;
    if (!vertical) {
        if (column == route.route_target_column) {
            route_success(resident);
            return false;
        }
        if (route.route_kind == kRouteGrid || route.route_kind == kRouteLinear) {
            route.route_best_distance = kNoDistance;
            route.route_kind = kRouteRow;
        } else if (route.route_kind == kRouteVertical) {
            // The row is what a vertical route is after: the column the
            // application chose is accepted, and the next step succeeds.
            route.route_kind = kRouteRow;
            route.route_target_column = static_cast<int16_t>(column);
            route.route_target_position = static_cast<int16_t>(position);
            return true;
        }
        distance = route.route_target_position - position;
        scan = distance > 0 ? pc::scan_code::kRight : pc::scan_code::kLeft;
    } else if (route.route_kind == kRouteLinear) {
        distance = route.route_target_position - position;
        scan = distance > 0 ? pc::scan_code::kRight : pc::scan_code::kLeft;
    } else {
        distance = route.route_target_row - row;
        scan = distance > 0 ? pc::scan_code::kDown : pc::scan_code::kUp;
    }
    const uint16_t gap = static_cast<uint16_t>(std::abs(distance));
    const uint8_t pace = vertical ? route.route_vertical_pace : route.route_horizontal_pace;
    const uint16_t timeout = vertical ? resident.mode_state.vertical_route_timeout
                                      : resident.mode_state.horizontal_route_timeout;

    if (gap < route.route_best_distance) {
        // The application gets time to finish its screen update after each
        // key: only its key-status requests are counted, a read takes the
        // key at once, and the first key of a route goes without waiting
        // (so that the next command key in the buffer cannot overtake it).
        if (!new_route && route.route_polls < pace && !application_waits(resident, request))
            return false;
        route.route_polls = 0;
        if (route.route_audible) {
            tone(resident, static_cast<uint16_t>(kClickTopHz - kClickHzPerRow * row));
            busy_wait(resident, vertical ? kVerticalClickIterations : kHorizontalClickIterations);
            tone(resident, 0);
        }
        route.route_best_distance = gap;
        key_insert(resident, kInsertAtHead, 0, scan);
        if (vertical && !route.route_audible) route.route_signature = screen_signature(resident);
        resident.route.last_route_step = tick_word(resident);
        return false;
    }

    if (vertical && !route.route_audible && screen_signature(resident) != route.route_signature) {
        // The application scrolled the screen instead of moving its cursor:
        // the route has done what it could, quietly.
        route.route_active = 0;
        return false;
    }
    const uint16_t waited = static_cast<uint16_t>(
        tick_word(resident) - static_cast<uint16_t>(resident.route.last_route_step));
    if (waited > timeout) {
        route_failure(resident);
        return false;
    }
    // Waiting for a key with ours taken and the cursor no nearer: the
    // application ignored the key, or put its cursor elsewhere.
    if (application_waits(resident, request) && buffer_empty) route_failure(resident);
    return false;
}

uint16_t screen_signature(ReviewPart& resident) {
    const VideoState& state = resident.screen.video_state;
    const pc::Memory& memory = resident.machine.memory;
    const uint32_t first_row =
        pc::linear(video_segment(state), 0) +
        static_cast<uint32_t>(kSignatureFirstRow * screen_columns(state) * 2);
    uint16_t sum = 0;
    for (uint16_t rows_after : kSignatureRowsAfterFirst) {
        uint32_t row = first_row + uint32_t{rows_after} * kSignatureRowBytes;
        for (uint16_t cell = 0; cell < kSignatureCells; ++cell)
            sum = static_cast<uint16_t>(sum + memory.read8(row + uint32_t{cell} * 2));
    }
    return sum;
}

void switch_cursor(ReviewPart& resident) {
    clear_spelling(resident.text);
    // In help mode it names the cursor it would switch to and changes nothing.
    const bool help = resident.modes.help_mode_flag != 0;
    const bool quiet = resident.modes.no_interrupt_mode != 0;
    if (yaro_is_active(resident)) {
        if (!help) set_yaro_active(resident, false);
        if (!quiet)
            speak_keyboard(resident, kPcCursorName, keyboard_interruptable(resident.settings));
        return;
    }
    if (!help) set_yaro_active(resident, true);
    if (!quiet)
        speak_keyboard(resident, kYaroCursorName, keyboard_interruptable(resident.settings));
}

void pc_cursor(ReviewPart& resident) {
    if (command_opening(resident, command::kPcCursor)) return;
    set_yaro_active(resident, false);
    clear_wraps(resident.reading);
    pc_cursor_give_back(resident);
}

void yaro_cursor(ReviewPart& resident) {
    if (command_opening(resident, command::kYaroCursor)) return;
    set_yaro_active(resident, true);
    clear_wraps(resident.reading);
    yaro_show(resident);
}

void route_yaro_to_pc(ReviewPart& resident) {
    if (named_route_command(resident, command::kRouteYaroToPc)) return;
    clear_wraps(resident.reading);
    video_refresh(resident);
    take_hw_cursor(resident);
    ScreenModel& screen = resident.screen;
    const uint8_t page = screen.video_state.active_page & (kDisplayPages - 1);
    screen.yaro_page = page;
    // Even when the application's cursor is outside the review window.
    set_yaro_position(resident, screen.saved_pc_row[page], screen.saved_pc_col[page]);
    hw_cursor_show(resident, yaro_row(screen), yaro_col(screen));
    set_yaro_active(resident, true);
}

void route_pc_to_yaro(ReviewPart& resident) {
    if (named_route_command(resident, command::kRoutePcToYaro)) return;
    clear_wraps(resident.reading);
    video_refresh(resident);
    ScreenModel& screen = resident.screen;
    if (yaro_is_active(resident)) {
        // The hardware cursor shows the application's cursor on its way;
        // the first routed key the application gets clears pc_saved.
        take_hw_cursor(resident);
        const uint8_t page = screen.video_state.active_page & (kDisplayPages - 1);
        hw_cursor_show(resident, screen.saved_pc_row[page], screen.saved_pc_col[page]);
    }
    route_start(resident, kRouteGrid, yaro_row(screen), yaro_col(screen), true);
    resident.route.route_vertical_pace = kAudiblePace;
    resident.route.route_horizontal_pace = kAudiblePace;
    set_yaro_active(resident, false);
}

void change_route(ReviewPart& resident) {
    uint8_t& style = resident.settings.reading.route_style;
    speak_keyboard(resident, kChangeRouteName, 1);
    if (style == kRouteSingles) {
        speak_keyboard(resident, kControlsName, 0);
        style = kRouteControls;
        return;
    }
    speak_keyboard(resident, kSinglesName, 0);
    style = kRouteSingles;
}

}  // namespace controller
