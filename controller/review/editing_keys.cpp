#include "controller/review/editing_keys.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "controller/commands/command_numbers.h"
#include "controller/commands/command_opening.h"
#include "controller/review/review_part.h"
#include "controller/machine/key_buffer.h"
#include "controller/review/reading.h"
#include "controller/review/reading_steps.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

constexpr AppKey kDelete{0, pc::scan_code::kDelete};

constexpr AppKey kBackspace{8, pc::scan_code::kBackspace};

}  // namespace

void backspace_key(ReviewPart& resident) {
    if (command_opening(resident, command::kBackspace)) return;
    // The application's cursor is kept as when the YARO cursor takes the
    // hardware cursor; the hardware cursor itself stays where it is.
    take_hw_cursor(resident);
    clear_spelling(resident.text);
    pc_cursor_read(resident, false);
    const ScreenModel& screen = resident.screen;
    const ScreenPosition at = active_position(resident);
    // At the top left there is no cell to the left on the page.
    if (screen.pc_row != 0 || screen.pc_col != 0) {
        uint32_t cell = page_cell(resident, at.page, screen.pc_row, screen.pc_col) - 2;
        speak_one_cell(resident, cell, kChannelKeyboard, keyboard_interruptable(resident.settings),
                       false);
    }
    key_for_application(resident, kBackspace);
}

void delete_key(ReviewPart& resident) {
    if (command_opening(resident, command::kDelete)) return;
    // The application gets Delete first; say character then reads the
    // character that moved under the cursor.
    key_insert(resident, kInsertAtHead, kCommandMarker, command::kSayCharacter);
    key_for_application(resident, kDelete);
}

}  // namespace controller
