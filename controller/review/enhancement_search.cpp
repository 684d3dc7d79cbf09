/*
 * Scans the attribute bytes of one frame on the shown display page, either for a colour or
 * highlight or for the first cell unlike the starting one. search_begin has to run first: it reads
 * the video data anew and fills the SearchScope whose bounds, start cell and step the scanning
 * helpers share. A hit moves the YARO cursor before speak_search_result makes that cursor active
 * and says the word under it. A scan that runs off the frame beeps and leaves the cursor's
 * position alone; no search wraps round.
 */
#include "controller/review/enhancement_search.h"

#include <algorithm>

#include "controller/review/review_part.h"
#include "controller/machine/machine_routines.h"
#include "controller/review/frames.h"
#include "controller/review/reading.h"
#include "controller/review/screen_model.h"
#include "pc/memory.h"

namespace controller {

namespace {

uint8_t attribute_at(const ReviewPart& resident, const SearchScope& scope, int row, int column) {
    return scope_cell(resident, scope, row, column, true);
}

bool matches_at(const ReviewPart& resident, const SearchScope& scope, int row, int column,
                uint8_t mode, uint8_t target) {
    return attribute_matches(mode, attribute_at(resident, scope, row, column), target);
}

// The column where a scan enters a new row: in a frame of columns 10 to 20 that is 10 going
// forward and 20 going backward.
int row_first(const SearchScope& scope) {
    return scope.step > 0 ? scope.left : scope.right;
}

bool row_inside(const SearchScope& scope, int row) {
    return row >= scope.top && row <= scope.bottom;
}

bool column_inside(const SearchScope& scope, int column) {
    return column >= scope.left && column <= scope.right;
}

// One cell on in the search direction, row after row through the frame.
// False past the frame's last (first) cell.
bool step_cell(const SearchScope& scope, int& row, int& column) {
    // In a frame of columns 10 to 20, a forward step from row 3, column 20 gives column 21, which
    // is outside, so the cell becomes row 4, column 10. Row and column are changed even when the
    // result is false.
    column += scope.step;
    if (column_inside(scope, column)) return true;
    row += scope.step;
    column = row_first(scope);
    return row_inside(scope, row);
}

// Going backward, a found cell goes left to the first cell of its run.
template <typename InRun>
int run_start(const SearchScope& scope, int column, InRun in_run) {
    while (column > scope.left && in_run(column - 1)) --column;
    return column;
}

}  // namespace

uint8_t scope_cell(const ReviewPart& resident, const SearchScope& scope, int row, int column,
                   bool attribute) {
    // A cell takes two bytes, the character and then its attribute. With 80 columns, row 2, column
    // 5 is cell 165, so its character is at offset 330 of the page and its attribute at 331.
    const VideoState& state = resident.screen.video_state;
    const uint32_t address = pc::linear(video_segment(state), 0) + scope.page_offset +
                             static_cast<uint32_t>(row * scope.columns + column) * 2 +
                             (attribute ? 1 : 0);
    return resident.machine.memory.read8(address);
}

void search_failure_beep(ReviewPart& resident) {
    speaker_beep(resident, kSearchFailHz, kSearchFailTicks);
}

void keep_yaro_active(ReviewPart& resident) {
    set_yaro_active(resident, true);
    // The menu session holds its own copy of the flag, which frame_named_by reads for the letter
    // A, so it is taken over after the setting has been changed.
    resident.menu_session.yaro_active = resident.settings.general.yaro_active;
}

SearchScope search_begin(ReviewPart& resident, uint8_t frame, uint8_t start, uint8_t direction) {
    SearchScope scope;
    scope.frame = frame;
    scope.start = start;
    scope.direction = direction;
    scope.usable = true;
    scope.cursor_row = yaro_row(resident.screen);
    scope.cursor_column = yaro_col(resident.screen);

    // The refresh comes before the columns and the active page are read; otherwise the scope could
    // describe an earlier screen.
    video_refresh(resident);
    const VideoState& state = resident.screen.video_state;
    scope.columns = screen_columns(state);
    scope.page_offset = uint32_t{state.active_page} % kDisplayPages * kPageBytes;

    // A record read from a file may hold any bytes: the search stays on the
    // screen, as the frame map and the review window do.
    const FrameRecord& record = frame_record(resident, frame);
    // A top below the bottom is not put right here: rows 10 to 5 give a height of -4, and
    // find_enhancement then scans nothing and reports failure.
    scope.top = std::min<int>(record.top, kLastRow);
    scope.left = std::min<int>(record.left, kLastColumn);
    scope.bottom = std::min<int>(record.bottom, kLastRow);
    scope.right = std::min<int>(record.right, kLastColumn);

    if (start == kStartTop) {
        scope.row = scope.top;
        scope.start_column = scope.left;
    } else if (start == kStartBottom) {
        scope.row = scope.bottom;
        scope.start_column = scope.right;
    } else if (row_inside(scope, scope.cursor_row) && column_inside(scope, scope.cursor_column)) {
        // Set only for this start. It tells find_enhancement to leave the run under the cursor and
        // to begin its first row part of the way along.
        scope.cursor_start = true;
        scope.row = scope.cursor_row;
        scope.start_column = scope.cursor_column;
    } else {
        // Row and start column keep their zeros here, so callers must test usable before they
        // scan. The beep has already sounded and must not be repeated.
        scope.usable = false;
        search_failure_beep(resident);
    }
    scope.step = direction == kBackward ? -1 : 1;
    return scope;
}

// The low four bits are the foreground and the high four the background: 0x1E has foreground 14
// and background 1. An unknown mode compares the whole byte.
bool attribute_matches(uint8_t mode, uint8_t attribute, uint8_t target) {
    const uint8_t foreground = attribute & 0x0F;
    const uint8_t background = static_cast<uint8_t>(attribute >> 4);
    uint8_t value = attribute;
    switch (mode) {
        case kMatchForeground:
            value = foreground;
            break;
        case kMatchBackground:
            value = background;
            break;
        case kMatchEither:
            // The background is taken only if it is the target, else the foreground decides, so
            // 0x1E matches both 1 and 14.
            value = background == target ? background : foreground;
            break;
        case kMatchHighlight:
            switch (target) {
                case kHighlightReverse:
                    // The mask drops the blink and intensity bits, so 0xF8 counts as reverse just
                    // as 0x70 does.
                    value = attribute & 0x70;
                    break;
                case kHighlightNormal:
                    // The target is a label here, not a bit pattern: 0x07 is turned into the label
                    // and matches, while 0x0F has foreground 15 and becomes 0xFF, which cannot
                    // equal it.
                    value = foreground == 7 || foreground == 1 ? kHighlightNormal : 0xFF;
                    break;
                case kHighlightIntense:
                    value = attribute & 0x08;
                    break;
                case kHighlightUnderlined:
                    // Only the low three bits are tested, so an intense underlined 0x09 matches as
                    // well as 0x01.
                    value = (attribute & 0x07) == 1 ? kHighlightUnderlined : 0xFF;
                    break;
                case kHighlightBlinking:
                    value = attribute & 0x80;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return value == target;
}

void find_enhancement(ReviewPart& resident, const EnhancementSearch& search) {
    find_enhancement(resident, search.target, search.mode, search.start, search.direction,
                     search.frame);
}

void find_enhancement(ReviewPart& resident, uint8_t target, uint8_t mode, uint8_t start,
                      uint8_t direction, uint8_t frame) {
    SearchScope scope = search_begin(resident, frame, start, direction);
    if (!scope.usable) {
        // search_begin has beeped already, so this only marks the result as given and makes the
        // YARO cursor active.
        speak_search_result(resident, scope, false);
        return;
    }
    auto matches = [&](int row, int column) {
        return matches_at(resident, scope, row, column, mode, target);
    };

    // A search from the cursor first leaves the run the cursor is on.
    if (scope.cursor_start && matches(scope.row, scope.start_column)) {
        // With matching cells in columns 8 to 14 and the cursor on 10, the loop stops at column 15
        // and the scan below starts there. The run may go on over row ends, since step_cell moves
        // through the whole frame.
        int row = scope.row;
        int column = scope.start_column;
        do {
            if (!step_cell(scope, row, column)) {
                search_failure_beep(resident);
                return;
            }
        } while (matches(row, column));
        scope.row = row;
        scope.start_column = column;
    }

    bool found = false;
    int found_row = 0;
    int found_column = 0;
    // In a frame of rows 5 to 20 the height is 16, but a forward scan from row 18 ends after row
    // 20 because row_inside fails at 21.
    const int height = scope.bottom - scope.top + 1;
    int row = scope.row;
    for (int rows = 0; rows < height && row_inside(scope, row) && !found;
         ++rows, row += scope.step) {
        // Only the first row of a search from the cursor begins at start_column; other rows begin
        // at the edge where the scan enters them.
        int column = rows == 0 && scope.cursor_start ? scope.start_column : row_first(scope);
        for (; column_inside(scope, column); column += scope.step) {
            if (!matches(row, column)) continue;
            found = true;
            found_row = row;
            found_column = column;
            break;
        }
    }

    // A backward scan meets a run at its last cell, so the column is moved to the run's first cell
    // in that row. In highlight mode the whole attribute must stay the same: an intense 0x0A found
    // to the right of an intense 0x0F does not run on into it.
    if (found && scope.step < 0) {
        const uint8_t matched = attribute_at(resident, scope, found_row, found_column);
        found_column = run_start(scope, found_column, [&](int column) {
            if (mode != kMatchHighlight) return matches(found_row, column);
            const uint8_t attribute = attribute_at(resident, scope, found_row, column);
            return attribute == matched;
        });
        if (mode == kMatchHighlight) {
            // The second pass goes on over cells whose whole byte is the target: from a found 0x78
            // it continues left through 0x70 when reverse is sought.
            found_column = run_start(scope, found_column, [&](int column) {
                return attribute_at(resident, scope, found_row, column) == target;
            });
        }
    }

    if (found)
        set_yaro_position(resident, found_row, found_column);
    else
        search_failure_beep(resident);
    // This must follow the move of the cursor, as the word is read from where the cursor now
    // stands.
    speak_search_result(resident, scope, found);
}

void find_different(ReviewPart& resident, uint8_t frame, uint8_t start, uint8_t direction) {
    SearchScope scope = search_begin(resident, frame, start, direction);
    if (!scope.usable) return;

    int row = scope.row;
    int column = scope.start_column;
    // The whole byte is compared, so a change of blink or intensity alone ends the search.
    const uint8_t reference = attribute_at(resident, scope, row, column);
    do {
        if (!step_cell(scope, row, column)) {
            search_failure_beep(resident);
            resident.menu_session.result_spoken = 1;
            return;
        }
    } while (attribute_at(resident, scope, row, column) == reference);

    // With the start on column 20 in 0x07 and a 0x70 word in columns 10 to 15, the loop stops at
    // 15 and this takes the column back to 10.
    if (scope.step < 0) {
        const uint8_t found = attribute_at(resident, scope, row, column);
        column = run_start(scope, column, [&](int at) {
            return attribute_at(resident, scope, row, at) == found;
        });
    }
    set_yaro_position(resident, row, column);
    speak_search_result(resident, scope, true);
}

void speak_search_result(ReviewPart& resident, const SearchScope& scope, bool found) {
    resident.menu_session.result_spoken = 1;
    keep_yaro_active(resident);
    clear_spelling(resident.text);

    ScreenModel& screen = resident.screen;
    // The window normally belongs to the active frame. It is lent to the searched frame while the
    // word is said, so the window and the field mode are kept here and put back at the end,
    // whether or not something was found.
    const uint8_t window[4] = {screen.window_top, screen.window_left, screen.window_bottom,
                               screen.window_right};
    const uint8_t field_mode = resident.settings.general.field_mode;
    screen.window_top = static_cast<uint8_t>(scope.top);
    screen.window_left = static_cast<uint8_t>(scope.left);
    screen.window_bottom = static_cast<uint8_t>(scope.bottom);
    screen.window_right = static_cast<uint8_t>(scope.right);
    resident.settings.general.field_mode = kFlagOn;

    if (found) {
        resident.reading.prior_wrap = 0;
        resident.reading.next_wrap = 0;
        say_word(resident);
    }

    screen.window_top = window[0];
    screen.window_left = window[1];
    screen.window_bottom = window[2];
    screen.window_right = window[3];
    resident.settings.general.field_mode = field_mode;
}

}  // namespace controller
