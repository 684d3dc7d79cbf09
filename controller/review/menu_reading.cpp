/*
 * Speaks from the menu box as it stands in video memory, without asking the menu engine what is
 * selected. The selected item is found by its colour: starting at the PC cursor, the run of cells
 * with the same attribute is taken as the item. The hot letter and the spoken item both come from
 * that run, and the help line is read from its own row.
 */
#include "controller/review/menu_reading.h"

#include <algorithm>

#include "controller/core/resident.h"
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

int speech_pad_interruptable(const Resident& resident) {
    return resident.settings.general.interruptable_speech_pad.get();
}

// The highlighted run of the item line around the PC cursor.
Cells selected_item(Resident& resident) {
    // Brings pc_col up to date before the search starts from it.
    pc_cursor_read(resident, 0);
    const ScreenModel& screen = resident.screen;
    const pc::Memory& memory = resident.machine.memory;
    const int page = screen.video_state.active_page;
    int column = std::clamp<int>(screen.pc_col, kTextFirstColumn, kTextLastColumn);
    // The attribute is the byte after the character. With columns 10 to 13 highlighted and the
    // cursor on 10, first stays 10 and last grows to 13; the column limits keep the run off the
    // borders.
    const uint8_t highlight = memory.read8(page_cell(resident, page, kItemRow, column) + 1);
    auto same = [&](int at) {
        return memory.read8(page_cell(resident, page, kItemRow, at) + 1) == highlight;
    };
    int first = column;
    while (first > kTextFirstColumn && same(first - 1)) --first;
    int last = column;
    while (last < kTextLastColumn && same(last + 1)) ++last;
    return {page_cell(resident, page, kItemRow, first), page_cell(resident, page, kItemRow, last)};
}

void speak_cells(Resident& resident, Cells cells, int interruptable) {
    set_memory_range(resident.text.range, resident.machine.memory, cells.first, cells.last,
                     kStrideCells);
    speak_text(resident, kChannelSpeechPad, interruptable);
}

}  // namespace

bool menu_reading(const Resident& resident) {
    return resident.idle.menu_open && !yaro_is_active(resident);
}

void menu_say_hot_letter(Resident& resident) {
    Cells item = selected_item(resident);
    const pc::Memory& memory = resident.machine.memory;
    // The item's first character is the answer when it holds no capital from A to Z.
    uint8_t letter = memory.read8(item.first);
    // Steps of two visit characters and skip attributes; last is the item's final cell and is
    // included. "eXit" gives X.
    for (uint32_t at = item.first; at <= item.last; at += 2) {
        uint8_t c = memory.read8(at);
        if (c >= 'A' && c <= 'Z') {
            letter = c;
            break;
        }
    }
    speak_key(resident, 1, letter, kChannelSpeechPad);
}

void menu_say_item(Resident& resident) {
    speak_cells(resident, selected_item(resident), speech_pad_interruptable(resident));
}

void menu_say_item_and_help(Resident& resident) {
    menu_say_item(resident);
    const pc::Memory& memory = resident.machine.memory;
    const int page = resident.screen.video_state.active_page;
    uint32_t first = page_cell(resident, page, kHelpRow, kTextFirstColumn);
    // Trailing spaces are dropped, but never past the first cell, so an empty help line still
    // leaves one cell to speak.
    uint32_t last = page_cell(resident, page, kHelpRow, kTextLastColumn);
    while (last > first && memory.read8(last) == ' ') last -= 2;
    // The help line follows the item without cutting it off.
    speak_cells(resident, {first, last}, 0);
}

}  // namespace controller
