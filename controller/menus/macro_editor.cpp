/*
 * Edits one macro record as a line of short words, one word to a key. The record's keys are loaded
 * into cells of the shared MacroMenuState, every edit works on those cells, and the record is
 * written only when the editor is left with Enter or Down. Each round of the main loop first
 * scrolls to the current cell, then builds and draws the line, then takes one key and either puts
 * it into the macro or obeys it as an editing key. The key reader is also used on its own by other
 * macro dialogs.
 */
#include "controller/menus/macro_editor.h"

#include <cstring>
#include <string>

#include "controller/menus/menus_part.h"
#include "controller/menus/spoken_menus.h"
#include "controller/commands/command_numbers.h"
#include "controller/keyboard/command_table.h"
#include "controller/keyboard/key_map.h"
#include "controller/keyboard/key_names.h"
#include "controller/machine/machine_routines.h"
#include "controller/machine/timed_wait.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/menu_reading.h"
#include "controller/speech/synth_protocol.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

namespace scan_code = pc::scan_code;

// A Ctrl+Shift key inside a menu: this character and the key's scan code.
constexpr uint8_t kCtrlShiftKey = 0xFE;
// The enhanced keyboard's grey keys: kept as the keys they duplicate.
constexpr uint8_t kGreyKey = 0xE0;

// Two presses this many ticks apart or fewer count as quick: 18 is still quick, 19 is not.
constexpr uint16_t kQuickPressTicks = 18;

// The blanks at the end keep the mode word apart from the caller's help text, which set_help puts
// right after it.
constexpr const char* kInsertHelp = "Insert  ";
constexpr const char* kOverstrikeHelp = "Overstrike  ";
constexpr const char* kInternalError = "Internal error";

// Asked only for words whose low byte is the command marker. An ordinary key whose scan code
// equals one of these numbers must not be skipped.
bool skipped_label(uint8_t command_number) {
    switch (command_number) {
        case command::kLeftShiftKey:
        case command::kRightShiftKey:
        case command::kControlKey:
        case command::kAltKey:
        case command::kYaroKey:
            return true;
        default:
            return false;
    }
}

// Appends at `at` and moves it on, so that calls can follow one another. Text that does not fit is
// cut and the line stays terminated: 12 characters at position 70 of an 80-character line fill 70
// to 78, and the end mark goes to 79.
void copy_text(std::array<char, 80>& line, int& at, const char* text, int length) {
    for (int i = 0; i < length && at < static_cast<int>(line.size()) - 1; ++i) line[at++] = text[i];
    line[at] = '\0';
}

// Once follow has succeeded, first <= current <= cell_count holds, and lay_out depends on it. The
// cells and both lines live in the resident's state and not here, so the menu frame's pointers to
// them outlast the editor.
struct Editor {
    MenusPart& resident;
    MacroMenuState& state;
    const char* prompt;
    const char* help;
    int prompt_length = 0;
    int current = 0;  // a cell, or cell_count for after the last
    int first = 0;    // the first cell shown
    bool insert = true;

    int count() const { return state.cell_count; }
    int text_length(int cell) const { return state.cells[static_cast<size_t>(cell)].length; }

    // The line's length with the cells first to last - 1 shown.
    int line_length(int from, int to) const {
        // The prompt counts too: with the 13 characters of "Enter macro: " and three cells of 5,
        // the line is 28 long.
        int length = prompt_length;
        for (int cell = from; cell < to; ++cell) length += text_length(cell);
        return length;
    }

    // The current position can be shown with the line starting at `from`:
    // its text (or, after the last cell, the place the next one starts)
    // keeps the line within its length.
    bool shown_from(int from) const {
        if (current < from) return false;
        // After the last cell there is no text of its own to add; the cells before it are all that
        // must fit.
        const int through = current < count() ? current + 1 : current;
        return line_length(from, through) <= kMacroLineLength;
    }

    // Moves the shown range to the current position; false when even that
    // cannot show it.
    bool follow() {
        // Going back past the left edge makes the current cell the first one shown. Otherwise the
        // line stays where it is as long as the position fits.
        if (current < first) first = current;
        if (shown_from(first)) return true;
        // Dropping one cell at a time from the left keeps as many of the earlier keys in view as
        // the line can hold.
        for (int from = first + 1; from <= current; ++from) {
            if (shown_from(from)) {
                first = from;
                return true;
            }
        }
        // Reached only when the prompt and the current cell alone are too long. A cell's text has
        // at most 23 characters, so a prompt of up to 51 cannot bring this about.
        return false;
    }

    void set_help() {
        int at = 0;
        const char* mode = insert ? kInsertHelp : kOverstrikeHelp;
        copy_text(state.help_line, at, mode, static_cast<int>(std::strlen(mode)));
        copy_text(state.help_line, at, help, static_cast<int>(std::strlen(help)));
        resident.menus.frame.help_line = state.help_line.data();
    }

    // The item line from the first shown cell and the selection on the
    // current one.
    void lay_out() {
        int at = 0;
        copy_text(state.item_line, at, prompt, prompt_length);
        int selection = at;
        int selection_length = 1;
        for (int cell = first; cell < count(); ++cell) {
            const MacroCell& shown = state.cells[static_cast<size_t>(cell)];
            // A key's word is shown whole or not at all. As follow has made room for the current
            // position, only cells after it can be left out here.
            if (at + shown.length > kMacroLineLength) break;
            if (cell == current) {
                // The word without its leading blank; a text that is only
                // the blank selects the blank.
                selection = shown.length > 1 ? at + 1 : at;
                // With the prompt of 13 and a first cell of length 5, the selection starts at
                // offset 14 and is 4 long.
                selection_length = shown.length > 1 ? shown.length - 1 : 1;
            }
            copy_text(state.item_line, at, shown.text.data(), shown.length);
        }
        // After the last key the selection is the single column where the next key's text would
        // begin.
        if (current == count()) {
            selection = at;
            selection_length = 1;
        }
        MenuFrame& frame = resident.menus.frame;
        frame.item_line = state.item_line.data();
        // The frame counts columns from 1, the line's offsets from 0.
        frame.position = static_cast<uint8_t>(selection + 1);
        frame.length = static_cast<uint8_t>(selection_length);
        frame.hot_letter = kNoHotLetter;
    }

    // Closes the gap by moving the later cells down. `cell` must be below cell_count, which the
    // Backspace and Delete cases check first. The old last cell keeps its contents but is no
    // longer counted.
    void remove(int cell) {
        for (int i = cell; i + 1 < count(); ++i)
            state.cells[static_cast<size_t>(i)] = state.cells[static_cast<size_t>(i + 1)];
        --state.cell_count;
    }

    // The character and scan code are what save writes back; the text serves only for showing and
    // speaking, so cutting it to the cell's size loses nothing of the macro.
    static MacroCell make_cell(uint8_t character, uint8_t scan) {
        MacroCell cell;
        cell.character = character;
        cell.scan = scan;
        const std::string text = macro_key_text(character, scan);
        const size_t length = std::min(text.size(), cell.text.size() - 1);
        std::memcpy(cell.text.data(), text.data(), length);
        cell.text[length] = '\0';
        cell.length = static_cast<uint8_t>(length);
        return cell;
    }

    void load(const uint8_t* record) {
        state.cell_count = 0;
        for (int at = kMacroFirstKey; state.cell_count < kMacroKeysMaximum &&
                                      at + 1 < static_cast<int>(kMacroRecordSize);
             at += 2) {
            const uint8_t character = record[at];
            const uint8_t scan = record[at + 1];
            // Either the closing command or a zero pair ends the keys. Neither becomes a cell,
            // since save adds both again.
            if (character == kCommandMarker && scan == command::kQuietOff) break;
            if (character == 0 && scan == 0) break;
            state.cells[static_cast<size_t>(state.cell_count++)] = make_cell(character, scan);
        }
        // Editing starts after the last key if the whole macro fits, otherwise on the first key.
        // With the prompt of 13 and words of 5, twelve keys make 73 and fit, thirteen make 78 and
        // do not.
        current = line_length(0, count()) <= kMacroLineLength ? count() : 0;
        first = 0;
    }

    void save(uint8_t* record) const {
        // Clearing first keeps the keys of a longer earlier macro from staying behind the new end.
        // kMacroKeysMaximum has to leave room for the closing command and the zero pair after it.
        std::memset(record + kMacroFirstKey, 0, kMacroRecordSize - kMacroFirstKey);
        int at = kMacroFirstKey;
        for (int cell = 0; cell < count(); ++cell) {
            record[at++] = state.cells[static_cast<size_t>(cell)].character;
            record[at++] = state.cells[static_cast<size_t>(cell)].scan;
        }
        record[at++] = kCommandMarker;
        record[at++] = command::kQuietOff;
        // (0, 0) ends the macro: already zero.
    }

    // A key typed into the macro at the current position, and said.
    void put(uint8_t character, uint8_t scan) {
        // Overstrike after the last cell has nothing to replace and adds a key as insert does.
        // Replacing does not change the count, so it still works when the macro is full.
        const bool replace = !insert && current < count();
        if (!replace && count() >= kMacroKeysMaximum) {
            menu_beep(resident);
            return;
        }
        if (!replace) {
            // Runs from the end backwards so that no cell is overwritten before it is copied: with
            // 3 cells and current 1, cell 2 goes to 3, then 1 to 2.
            for (int i = count(); i > current; --i)
                state.cells[static_cast<size_t>(i)] = state.cells[static_cast<size_t>(i - 1)];
            ++state.cell_count;
        }
        MacroCell& cell = state.cells[static_cast<size_t>(current)];
        cell = make_cell(character, scan);
        ++current;
        // Hidden menus (a playing macro's) are not heard either.
        if (!menus_visible(resident)) return;
        speak_raw(resident, cell.text.data(), cell.length - 1, kChannelSpeechPad,
                  resident.settings.general.interruptable_speech_pad.get());
    }

    // Ctrl+Shift+Pad5: the current cell; a quick second press switches the
    // spelling of single characters.
    void say_current() {
        uint32_t now = 0;
        ticks_read(resident, now);
        const uint16_t since = static_cast<uint16_t>(now - state.last_pad5);
        if (since > kQuickPressTicks) {
            // Only a slow press sets the tick, so quick ones are all measured from it: after a
            // slow press at 100, presses at 110 and 117 both switch the flag, and one at 119 is
            // slow again.
            state.last_pad5 = now;
        } else {
            uint8_t& flag = resident.text.phonetic_flag;
            flag = flag ? 0 : kFlagOn;
        }
        if (menus_visible(resident)) menu_say_item(resident);
    }
};

}  // namespace

uint16_t macro_dialog_key(MenusPart& resident) {
    for (;;) {
        while (!key_waiting(resident)) {
            menu_idle_step(resident);
            // Looks again because a key may have come in during the idle step; waiting then would
            // hold it up.
            if (!key_waiting(resident)) key_wait_idle(resident);
        }
        const uint16_t word = key_take(resident);
        const uint8_t character = static_cast<uint8_t>(word);
        const uint8_t scan = static_cast<uint8_t>(word >> 8);
        // Speech must be on before the key is acted on, so that what the key causes can be heard.
        // A value already nonzero is left as it is.
        if (!resident.synth.speech_on) resident.synth.speech_on = 0xFF;
        if (macro_frame_key_run(resident, word)) continue;
        if (character == kCommandMarker) {
            if (skipped_label(scan)) continue;
            if (scan == command::kHomeRow) {
                command_run(resident, command::kHomeRow);
                continue;
            }
        }
        // Other commands are handed back unrun, which is how a command key can become part of a
        // macro.
        return word;
    }
}

void macro_editor(MenusPart& resident, const char* prompt, const char* help, uint8_t* record) {
    Editor editor{resident, resident.macro_menu, prompt, help};
    editor.prompt_length = static_cast<int>(std::strlen(prompt));
    editor.load(record);
    // A first Ctrl+Shift+Pad5 in the editor is never a quick second press.
    uint32_t now = 0;
    ticks_read(resident, now);
    // Makes the distance 19 ticks at once. The subtraction may wrap below zero, but say_current's
    // unsigned difference undoes that.
    resident.macro_menu.last_pad5 = now - kQuickPressTicks - 1;
    editor.set_help();
    resident.menus.frame.hot_letter = kNoHotLetter;
    menu_redraw(resident, kRedrawItems | kRedrawHelp);

    bool moved = false;
    bool entered = true;
    for (;;) {
        // Giving up here leaves the record as it was, since nothing has been saved yet.
        if (!editor.follow()) {
            menu_message(resident, nullptr, kInternalError);
            return;
        }
        editor.lay_out();
        menu_redraw(resident, kRedrawItems);
        menu_highlight(resident, true);
        // Spoken menus say the prompt with the keys the macro holds, and the
        // help line, on entering.
        if (entered) spoken_field_entered(resident, resident.menus.frame.item_line, nullptr);
        // Only moving says the cell: put speaks a typed key itself, and removing a key says
        // nothing here.
        if (moved && menus_visible(resident)) menu_say_item(resident);
        moved = false;
        entered = false;

        const uint16_t word = macro_dialog_key(resident);
        uint8_t character = static_cast<uint8_t>(word);
        const uint8_t scan = static_cast<uint8_t>(word >> 8);
        // Taken off while the frame still holds the old selection; lay_out sets a new one in the
        // next round.
        menu_highlight(resident, false);
        // 0xE0 with scan 0x48 is kept as 0 with 0x48. With scan code 0 it is no grey key, and the
        // character stays.
        if (character == kGreyKey && scan != 0) character = 0;

        // Plain Enter, Esc and the arrows are keys of the macro too, so leaving and moving need
        // Ctrl+Shift.
        if (character != kCtrlShiftKey) {
            editor.put(character, scan);
            continue;
        }
        switch (scan) {
            case scan_code::kHome:
                editor.current = 0;
                moved = true;
                break;
            case scan_code::kEnd:
                editor.current = editor.count();
                moved = true;
                break;
            case scan_code::kLeft:
                if (editor.current == 0) {
                    menu_beep(resident);
                } else {
                    --editor.current;
                    moved = true;
                }
                break;
            case scan_code::kRight:
                if (editor.current == editor.count()) {
                    menu_beep(resident);
                } else {
                    ++editor.current;
                    moved = true;
                }
                break;
            case scan_code::kBackspace:
                if (editor.current == 0) {
                    menu_beep(resident);
                } else {
                    // Steps back first, then removes the cell now current; the position ends up on
                    // the key that followed it.
                    editor.remove(--editor.current);
                }
                break;
            case scan_code::kDelete:
                if (editor.current == editor.count())
                    menu_beep(resident);
                else
                    editor.remove(editor.current);
                break;
            case scan_code::kInsert:
                editor.insert = !editor.insert;
                editor.set_help();
                menu_redraw(resident, kRedrawHelp);
                break;
            case scan_code::kKeypad5:
                // Said from the box: the highlight marks what to say.
                menu_highlight(resident, true);
                editor.say_current();
                break;
            // The edits were made in the cells only, so returning without save drops them all.
            case scan_code::kEsc:
            case scan_code::kUp:
                return;
            case scan_code::kEnter:
            case scan_code::kDown:
                editor.save(record);
                return;
            default:
                menu_beep(resident);
                break;
        }
    }
}

}  // namespace controller
