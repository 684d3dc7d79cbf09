#include "controller/menus/menu_reading.h"

#include <algorithm>

#include "controller/menus/menus_part.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/speak_text.h"

namespace controller {

namespace {

constexpr int kItemRow = 1;
constexpr int kHelpRow = 2;
// The texts of the box sit inside its borders.
constexpr int kTextFirstColumn = 2;
constexpr int kTextLastColumn = 77;

struct Cells {
    uint32_t first = 0;
    uint32_t last = 0;
};

// The selected item as the frame has it: row 1, columns position + 1 to
// position + length. A field or adjuster keeps the PC cursor on its entry
// cells, so the cursor does not tell where the selection is.
Cells selected_item(MenusPart& resident) {
    video_refresh(resident);
    const MenuFrame& frame = resident.menus.frame;
    const int page = resident.screen.video_state.active_page;
    const int first = std::clamp<int>(frame.position + 1, kTextFirstColumn, kTextLastColumn);
    const int last = std::clamp<int>(frame.position + frame.length, first, kTextLastColumn);
    return {page_cell(resident, page, kItemRow, first), page_cell(resident, page, kItemRow, last)};
}

void speak_cells(MenusPart& resident, Cells cells, bool interruptable) {
    set_memory_range(resident.text.range, resident.machine.memory, cells.first, cells.last,
                     kStrideCells);
    speak_text(resident, kChannelSpeechPad, interruptable);
}

}  // namespace

void menu_say_hot_letter(MenusPart& resident) {
    // A field or adjuster has no hot letter (0xFF), which is never sent.
    speak_key(resident, true, resident.menus.frame.hot_letter, kChannelSpeechPad);
}

void menu_say_item(MenusPart& resident) {
    if (resident.menus.frame.length == 0) return;
    speak_cells(resident, selected_item(resident), speech_pad_interruptable(resident.settings));
}

void menu_say_item_and_help(MenusPart& resident) {
    menu_say_item(resident);
    video_refresh(resident);
    const pc::Memory& memory = resident.machine.memory;
    const int page = resident.screen.video_state.active_page;
    uint32_t first = page_cell(resident, page, kHelpRow, kTextFirstColumn);
    uint32_t last = page_cell(resident, page, kHelpRow, kTextLastColumn);
    while (last > first && memory.read8(last) == ' ') last -= 2;
    // The help line follows the item without cutting it off.
    speak_cells(resident, {first, last}, 0);
}

void menu_reader(ReviewPart& resident, MenuReading what) {
    // The review part is the MenusPart's: only the MenusPart sets the reader.
    MenusPart& whole = static_cast<MenusPart&>(resident);
    switch (what) {
        case MenuReading::kHotLetter:
            menu_say_hot_letter(whole);
            return;
        case MenuReading::kItem:
            menu_say_item(whole);
            return;
        case MenuReading::kItemAndHelp:
            menu_say_item_and_help(whole);
            return;
    }
}

}  // namespace controller
