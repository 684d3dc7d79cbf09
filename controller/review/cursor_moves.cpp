/*
 * Carries out the movement commands for whichever cursor is active. A YARO move is worked out here
 * against the review window and shown at once; a move of the application's cursor becomes either a
 * key sent to the application or a route towards a target cell. The character and word moves share
 * two wrap flags: reaching a line edge arms one with a beep, and the next move the same way may
 * then change lines. Movements that go through clear the continue flag last, while a key passed on
 * to a menu returns before that.
 */
#include "controller/review/cursor_moves.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "controller/commands/command_numbers.h"
#include "controller/commands/command_opening.h"
#include "controller/review/review_part.h"
#include "controller/machine/beeps.h"
#include "controller/review/menu_hand_over.h"
#include "controller/review/reading.h"
#include "controller/review/reading_steps.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/review/word_class.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

constexpr AppKey kUp{0, pc::scan_code::kUp};

constexpr AppKey kDown{0, pc::scan_code::kDown};

constexpr AppKey kLeft{0, pc::scan_code::kLeft};

constexpr AppKey kRight{0, pc::scan_code::kRight};

constexpr AppKey kCtrlLeft{0, pc::scan_code::kCtrlLeft};

constexpr AppKey kCtrlRight{0, pc::scan_code::kCtrlRight};

constexpr AppKey kHome{0, pc::scan_code::kHome};

constexpr AppKey kEnd{0, pc::scan_code::kEnd};

constexpr AppKey kPgUp{0, pc::scan_code::kPageUp};

constexpr AppKey kPgDn{0, pc::scan_code::kPageDown};

// Spoken when a character move wants to wrap beyond the first or last row of the window.
constexpr std::string_view kTopWord = "top";

constexpr std::string_view kBottomWord = "bottom";

// Every movement ends so: the keyboard hook starts its pass again, which
// runs a routing step at once and then the pump.
void continue_at_once(ReviewPart& resident) {
    resident.command_pass.continue_flag = 0;
}

bool route_by_keys(const ReviewPart& resident) {
    return resident.settings.reading.route_style == kRouteControls;
}

// The position is stored before it is shown, since yaro_show is given no coordinates of its own.
void yaro_move(ReviewPart& resident, int row, int column) {
    set_yaro_position(resident, row, column);
    yaro_show(resident);
}

// The application's cursor towards (row, column): by the application's own
// key when routes go by keys, else by a route of `kind`.
void pc_move(ReviewPart& resident, AppKey key, uint8_t kind, int row, int column) {
    // When a key is sent, the row, column and route kind go unused: the application decides where
    // its cursor lands.
    if (route_by_keys(resident))
        key_for_application(resident, key);
    else
        route_start(resident, kind, row, column);
}

// The active cursor to (row, column): the YARO cursor, or the application's.
void cursor_move(ReviewPart& resident, bool yaro, AppKey key, uint8_t kind, int row, int column) {
    if (yaro)
        yaro_move(resident, row, column);
    else
        pc_move(resident, key, kind, row, column);
}

// The start of the last word of the line that line_setup has just set up:
// back over the trailing blanks, then to the word's first cell. A word that
// starts in the window's left column arms the wrap again.
int last_word_start(ReviewPart& resident) {
    // The scans step by 2 because the snapshot holds two bytes for each cell. word_start_scan
    // yields the cell before the word, so the start is p + 2. On a line of blanks p ends one cell
    // before kLineCopyFirst, which gives the left column and arms the wrap as well.
    ScreenModel& screen = resident.screen;
    std::span<const uint8_t> copy = screen.line_copy;
    int p = line_copy_last_character(screen);
    while (p >= kLineCopyFirst && is_word_blank(copy[static_cast<size_t>(p)])) p -= 2;
    if (p >= kLineCopyFirst) p = word_start_scan(copy, p);
    int start = p + 2;
    if (start == kLineCopyFirst) {
        resident.reading.prior_wrap = kFlagOn;
        edge_beep(resident);
    }
    return line_copy_column(screen, start);
}

// The cursor's character in the snapshot, no further than the last copied.
int cursor_index(const ScreenModel& screen) {
    // cursor_offset is in bytes, like the snapshot index, so the two add up without scaling; the
    // limit keeps the scans inside the copied line.
    return std::min(kLineCopyFirst + screen.cursor_offset, line_copy_last_character(screen));
}

}  // namespace

void line_up(ReviewPart& resident) {
    // Spelling and wraps are cleared even when the key then goes to a menu; the character and word
    // moves test for a menu first and leave their flags alone in that case.
    clear_spelling(resident.text);
    clear_wraps(resident.reading);
    if (menu_reading(resident)) {
        key_for_application(resident, kUp);
        return;
    }
    // Refreshes the application's cursor position, from which pc_row and pc_col are taken below.
    pc_cursor_read(resident, false);
    if (yaro_is_active(resident)) {
        if (yaro_row(resident.screen) > resident.screen.window_top)
            yaro_move(resident, yaro_row(resident.screen) - 1, yaro_col(resident.screen));
        else
            limit_beep(resident);
    } else {
        // The window edges limit the YARO cursor alone; the application's cursor is sent on
        // without a test here.
        pc_move(resident, kUp, kRouteVertical, resident.screen.pc_row - 1, resident.screen.pc_col);
    }
    continue_at_once(resident);
}

void line_down(ReviewPart& resident) {
    clear_spelling(resident.text);
    clear_wraps(resident.reading);
    if (menu_reading(resident)) {
        key_for_application(resident, kDown);
        return;
    }
    pc_cursor_read(resident, false);
    if (yaro_is_active(resident)) {
        if (yaro_row(resident.screen) < resident.screen.window_bottom)
            yaro_move(resident, yaro_row(resident.screen) + 1, yaro_col(resident.screen));
        else if (resident.reading.say_all_failures == 0)
            resident.reading.move_failed = kFlagOn;
        else
            limit_beep(resident);
    } else {
        pc_move(resident, kDown, kRouteVertical, resident.screen.pc_row + 1,
                resident.screen.pc_col);
    }
    continue_at_once(resident);
}

void character_left(ReviewPart& resident) {
    if (menu_reading(resident)) {
        key_for_application(resident, kLeft);
        return;
    }
    // The phonetic flag stays: after a double press every character reached
    // this way is spoken phonetically.
    resident.text.spell_flag = 0;
    pc_cursor_read(resident, false);
    ReadingState& reading = resident.reading;
    const ScreenModel& screen = resident.screen;
    // A step left gives up a wrap that was armed at the right edge; character_right does the same
    // for the left one.
    reading.next_wrap = 0;
    if (yaro_is_active(resident)) {
        // Leaving the line takes two presses. With the left edge at column 0 and the cursor on row
        // 5, column 0, the first press beeps and arms prior_wrap, and the second moves to row 4 at
        // the right edge and disarms it. On the top row the flag stays armed, so each further
        // press says the word again.
        if (yaro_col(screen) > screen.window_left) {
            yaro_move(resident, yaro_row(screen), yaro_col(screen) - 1);
        } else if (!reading.prior_wrap) {
            reading.prior_wrap = kFlagOn;
            edge_beep(resident);
        } else if (yaro_row(screen) <= screen.window_top) {
            speak_fixed(resident, kTopWord);
        } else {
            yaro_move(resident, yaro_row(screen) - 1, screen.window_right);
            reading.prior_wrap = 0;
        }
    } else {
        pc_move(resident, kLeft, kRouteGrid, screen.pc_row, screen.pc_col - 1);
    }
    continue_at_once(resident);
}

void character_right(ReviewPart& resident) {
    if (menu_reading(resident)) {
        key_for_application(resident, kRight);
        return;
    }
    resident.text.spell_flag = 0;
    pc_cursor_read(resident, false);
    ReadingState& reading = resident.reading;
    const ScreenModel& screen = resident.screen;
    reading.prior_wrap = 0;
    if (yaro_is_active(resident)) {
        // The mirror of character_left: the first press at the right edge arms next_wrap, the
        // second goes to the left edge of the next row, and on the bottom row the word is spoken
        // with the flag still armed.
        if (yaro_col(screen) < screen.window_right) {
            yaro_move(resident, yaro_row(screen), yaro_col(screen) + 1);
        } else if (!reading.next_wrap) {
            reading.next_wrap = kFlagOn;
            edge_beep(resident);
        } else if (yaro_row(screen) >= screen.window_bottom) {
            speak_fixed(resident, kBottomWord);
        } else {
            yaro_move(resident, yaro_row(screen) + 1, screen.window_left);
            reading.next_wrap = 0;
        }
    } else {
        pc_move(resident, kRight, kRouteGrid, screen.pc_row, screen.pc_col + 1);
    }
    continue_at_once(resident);
}

void word_right(ReviewPart& resident) {
    if (menu_reading(resident)) {
        key_for_application(resident, kCtrlRight);
        return;
    }
    // The spell flag stays: after a double press of say word every word
    // reached this way is spelled.
    resident.text.phonetic_flag = 0;
    ReadingState& reading = resident.reading;
    // Field mode: words are runs of cells of equal attribute.
    const bool attribute_runs = resident.settings.general.field_mode != 0;
    if (reading.next_wrap && attribute_runs) {
        // Runs of equal attribute do not wrap.
        low_tick(resident);
        return;
    }
    // Must come before the scans: it sets the text range, the cursor offset and the line snapshot
    // that they work on.
    line_setup(resident);
    reading.prior_wrap = 0;
    const ScreenModel& screen = resident.screen;
    const ScreenPosition at = active_position(resident);
    const bool yaro = yaro_is_active(resident);

    if (reading.next_wrap) {
        if (yaro) {
            if (at.row >= screen.window_bottom) {
                // next_wrap stays armed here, so pressing again on the bottom row beeps again.
                limit_beep(resident);
            } else {
                reading.next_wrap = 0;
                yaro_move(resident, at.row + 1, screen.window_left);
            }
        } else {
            pc_move(resident, kCtrlRight, kRouteLinear, at.row + 1, screen.window_left);
            reading.next_wrap = 0;
        }
        continue_at_once(resident);
        return;
    }

    const uint32_t start = resident.text.range.text_start;
    const uint32_t end = resident.text.range.text_end;
    uint32_t q = 0;
    if (attribute_runs) {
        // Finds the first cell whose attribute differs from the cursor's. If columns 0 to 4 hold
        // 0x07 and 5 to 9 hold 0x70, a cursor in column 2 stops 10 bytes past the start, which is
        // column 5 with the left edge at 0.
        q = std::min<uint32_t>(start + screen.cursor_offset, end);
        const uint8_t attribute = attribute_at(resident, q);
        while (q < end && attribute_at(resident, q) == attribute) q += 2;
    } else {
        std::span<const uint8_t> copy = screen.line_copy;
        const int last_character = line_copy_last_character(screen);
        // Goes past the end of the current word, then over the blanks to the next one. In "one
        // two" with the cursor on "n" the result is the "t", 8 bytes into the line, so column 4.
        // The limit holds p on the last character when only blanks follow.
        int p = word_end_scan(copy, cursor_index(screen));
        while (p < last_character && is_word_blank(copy[static_cast<size_t>(p)])) p += 2;
        p = std::min(p, last_character);
        // Turns the snapshot index back into a screen address, so both ways of finding a word
        // share the end test and the column sum below.
        q = start + static_cast<uint32_t>(p - kLineCopyFirst);
    }
    // No further word or run was found before the end of the line. The cursor still moves to that
    // last place, and the next press wraps.
    if (q >= end) {
        reading.next_wrap = kFlagOn;
        edge_beep(resident);
    }
    const int column =
        std::min<int>(screen.window_left, kLastColumn) + static_cast<int>((q - start) / 2);
    cursor_move(resident, yaro, kCtrlRight, kRouteGrid, at.row, column);
    continue_at_once(resident);
}

void word_left(ReviewPart& resident) {
    if (menu_reading(resident)) {
        key_for_application(resident, kCtrlLeft);
        return;
    }
    resident.text.phonetic_flag = 0;
    ReadingState& reading = resident.reading;
    // Field mode: words are runs of cells of equal attribute.
    const bool attribute_runs = resident.settings.general.field_mode != 0;
    // Runs of equal attribute do not wrap backwards either; the handler returns with prior_wrap
    // still armed.
    if (reading.prior_wrap && attribute_runs) {
        low_tick(resident);
        return;
    }
    line_setup(resident);
    reading.next_wrap = 0;
    ScreenModel& screen = resident.screen;
    const ScreenPosition at = active_position(resident);
    const bool yaro = yaro_is_active(resident);
    const int left = std::min<int>(screen.window_left, kLastColumn);

    if (reading.prior_wrap) {
        if (yaro) {
            if (at.row <= screen.window_top) {
                limit_beep(resident);
                continue_at_once(resident);
                return;
            }
            // Disarmed before last_word_start runs, because that may arm it again when the last
            // word begins in the left column; clearing it afterwards would lose that.
            reading.prior_wrap = 0;
            // The YARO cursor goes to the line above first so that line_setup reads that line;
            // only then can its last word be found. The second move still uses at.row, a copy
            // taken before the first, so both name the same row.
            yaro_move(resident, at.row - 1, screen.window_right);
            line_setup(resident);
            yaro_move(resident, at.row - 1, last_word_start(resident));
        } else if (route_by_keys(resident)) {
            // The application finds the previous line's last word itself, so no target is worked
            // out.
            key_for_application(resident, kCtrlLeft);
            reading.prior_wrap = 0;
        } else {
            reading.prior_wrap = 0;
            int column = left;
            // The line above the top row is not on the screen; the route
            // goes towards its start and ends when the application scrolls.
            if (at.row > 0) {
                // The stored cursor of the page is moved up one row just for line_setup, which
                // then sets up the line above. The slot has the row in its high byte: row 5,
                // column 12 becomes 0x040C for row 4. It is put back straight after, since the
                // real cursor has not moved.
                LeWord& slot = screen.video_state.cursor[at.page];
                const uint16_t kept = slot.get();
                slot.set(static_cast<uint16_t>((at.row - 1) << 8 | at.column));
                line_setup(resident, LineRefresh::kAsItIs);
                slot.set(kept);
                column = last_word_start(resident);
            }
            route_start(resident, kRouteLinear, at.row - 1, column);
        }
        continue_at_once(resident);
        return;
    }

    const uint32_t start = resident.text.range.text_start;
    const uint32_t end = resident.text.range.text_end;
    int column = left;
    if (attribute_runs) {
        // Goes back to the start of the current run, then to the start of the run before it. With
        // runs in columns 0 to 4 and 5 to 9 and the cursor in column 7, p passes column 5, steps
        // to 4 and ends at 0. In the first run it stops at the line start.
        uint32_t p = std::min<uint32_t>(start + screen.cursor_offset, end);
        const uint8_t attribute = attribute_at(resident, p);
        while (p > start && attribute_at(resident, p - 2) == attribute) p -= 2;
        if (p > start) {
            p -= 2;
            const uint8_t before = attribute_at(resident, p);
            while (p > start && attribute_at(resident, p - 2) == before) p -= 2;
        }
        column = left + static_cast<int>((p - start) / 2);
    } else {
        std::span<const uint8_t> copy = screen.line_copy;
        // The first scan leaves the current word, the loop skips the blanks before it, and the
        // second scan finds the start of the earlier word. In "one two" with the cursor on "w"
        // this gives column 0, not the "t". If no earlier word exists, p + 2 is the first cell.
        int p = word_start_scan(copy, cursor_index(screen));
        while (p >= kLineCopyFirst && is_word_blank(copy[static_cast<size_t>(p)])) p -= 2;
        if (p >= kLineCopyFirst) p = word_start_scan(copy, p);
        column = line_copy_column(screen, p + 2);
    }
    // Landing in the left column arms the wrap at once, so the next word left goes to the line
    // above.
    if (column == left) {
        reading.prior_wrap = kFlagOn;
        edge_beep(resident);
    }
    cursor_move(resident, yaro, kCtrlLeft, kRouteRow, at.row, column);
    continue_at_once(resident);
}

void start_of_line(ReviewPart& resident) {
    if (help_mode_opening(resident, command::kStartOfLine)) return;
    clear_wraps(resident.reading);
    if (yaro_is_active(resident)) {
        command_label(resident, command::kStartOfLine);
        yaro_move(resident, yaro_row(resident.screen), resident.screen.window_left);
    } else {
        // Home goes out as a key whatever the route style, and the command label is given for the
        // YARO cursor only.
        key_for_application(resident, kHome);
    }
    continue_at_once(resident);
}

void end_of_line(ReviewPart& resident) {
    if (help_mode_opening(resident, command::kEndOfLine)) return;
    clear_wraps(resident.reading);
    if (yaro_is_active(resident)) {
        command_label(resident, command::kEndOfLine);
        take_hw_cursor(resident);
        // Sets the text range whose length gives the column. The range is measured to its last
        // cell: a difference of 158 bytes is 79 cells, so column 79 when the left edge is 0.
        line_setup(resident);
        const TextRange& range = resident.text.range;
        const int left = std::min<int>(resident.screen.window_left, kLastColumn);
        yaro_move(resident, yaro_row(resident.screen),
                  left + static_cast<int>((range.text_end - range.text_start) / 2));
    } else {
        key_for_application(resident, kEnd);
    }
    continue_at_once(resident);
}

void page_up(ReviewPart& resident) {
    if (help_mode_opening(resident, command::kPageUp)) return;
    clear_wraps(resident.reading);
    if (yaro_is_active(resident)) {
        command_label(resident, command::kPageUp);
        // For the YARO cursor a page move is a jump to the window's top row in the same column;
        // nothing scrolls. page_down jumps to the bottom row likewise.
        yaro_move(resident, resident.screen.window_top, yaro_col(resident.screen));
    } else {
        key_for_application(resident, kPgUp);
    }
    continue_at_once(resident);
}

void page_down(ReviewPart& resident) {
    if (help_mode_opening(resident, command::kPageDown)) return;
    // An armed wrap belongs to the line being left, so it must not carry over to the new row.
    clear_wraps(resident.reading);
    if (yaro_is_active(resident)) {
        command_label(resident, command::kPageDown);
        yaro_move(resident, resident.screen.window_bottom, yaro_col(resident.screen));
    } else {
        key_for_application(resident, kPgDn);
    }
    continue_at_once(resident);
}

}  // namespace controller
