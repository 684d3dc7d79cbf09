/*
 * Runs the macros menu and its four dialogs: revise, duplicate, erase and identify. The first
 * three ask for a key through ask_macro_key, which gives a modifier and scan code, and look it up
 * in the macro table; a key of two zeros means the user backed out. Revise and duplicate build a
 * new record in the shared work buffer before it is stored, while identify only walks along the
 * names in the table. Each dialog's outcome tells the menu loop whether to stay in the menu or
 * leave all menus.
 */
#include "controller/menus/macros_menu.h"

#include <array>
#include <cstring>
#include <string>

#include "controller/commands/command_numbers.h"
#include "controller/menus/menus_part.h"
#include "controller/keyboard/command_table.h"
#include "controller/keyboard/key_map.h"
#include "controller/keyboard/key_names.h"
#include "controller/keyboard/macros.h"
#include "controller/machine/machine_routines.h"
#include "controller/menus/macro_editor.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/spoken_menus.h"
#include "controller/menus/menu_reading.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

namespace scan_code = pc::scan_code;

constexpr MenuTitle kMenuTitle = menu_title(6, " YARO Macros Menu ", 5);
constexpr MenuTitle kReviseTitle = menu_title(6, " Revise A Macro ", 7);
constexpr MenuTitle kDuplicateTitle = menu_title(5, " Duplicate A Macro ", 5);
constexpr MenuTitle kEraseTitle = menu_title(7, " Erase A Macro ", 7);

// The first two numbers are the column, counted from 1, and the length of the word in the item
// string of kMacrosMenu: "Duplicate" starts at column 9 and has 9 letters. Changing that string
// means changing these too. The letters are the ones macros_menu switches on.
constexpr std::array<MenuItem, 4> kItems{{
    {1, 6, 'R', "Create or Revise a macro key definition"},
    {9, 9, 'D', "Duplicate a macro key definition"},
    {20, 5, 'E', "Erase a macro key definition"},
    {27, 8, 'I', "Identify defined macro keys"},
}};

constexpr MenuRecord kMacrosMenu =
    menu_record(kMenuTitle.data(), "Revise  Duplicate  Erase  Identify", kItems);

constexpr const char* kKeyPrompt = "Enter key: ";
constexpr const char* kReviseHelp = "Enter the macro key to revise or define";
constexpr const char* kMacroPrompt = "Enter macro: ";
constexpr const char* kEditorHelp = "use ctrl-shift arrow keys to edit ";
constexpr const char* kDuplicateFromHelp = "Type the key you wish to duplicate.";
constexpr const char* kDuplicateToHelp = "Type the key which should receive the definition.";
constexpr const char* kEraseHelp = "Type the key you wish to erase.";
constexpr const char* kTableFull = "Sorry, macro table FULL";
constexpr const char* kNotDefined = "The key you have entered is not defined.";
constexpr const char* kEraseNotDefined = "the key you have entered is not defined.";
constexpr const char* kAlreadyDefined = "The key you have entered is already defined.";
constexpr const char* kIdentifyPrompt = "Macro keys: ";
constexpr const char* kIdentifyHelp = "Use left and right arrow keys to identify macros ";

// The prompt's highlight reaches this far past the prompt.
constexpr int kKeyPromptExtra = 6;

// Keys as menus see them.
constexpr uint8_t kExtended = 0;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;

// Either Shift key will do, but Ctrl must be held with it.
bool ctrl_with_shift(uint8_t modifier) {
    return (modifier & kModifierCtrl) && (modifier & (kModifierShift | kModifierLeftShift));
}

// Keys typed ahead of the prompt are dropped; the commands among them run.
void drop_waiting_keys(MenusPart& resident) {
    while (key_waiting(resident)) {
        const uint16_t word = key_take(resident);
        const uint8_t character = static_cast<uint8_t>(word);
        const uint8_t number = static_cast<uint8_t>(word >> 8);
        // A command without a handler is dropped like an ordinary key.
        if (character == kCommandMarker && command_handler(resident, number) != nullptr)
            command_run(resident, number);
    }
}

// Runs the dialog with macros switched off and puts the setting back on
// every way out.
template <typename Dialog>
MenuOutcome without_macros(MenusPart& resident, Dialog dialog) {
    uint8_t& enabled = resident.settings.general.macros_enabled;
    // The old value is kept, not assumed to be on, so a user who had macros switched off still has
    // them off afterwards. A return inside the dialog leaves only the dialog, so the line that
    // restores the setting is still reached.
    const uint8_t kept = enabled;
    enabled = 0;
    const MenuOutcome result = dialog();
    enabled = kept;
    return result;
}

MenuOutcome revise(MenusPart& resident) {
    menu_set_title(resident, kReviseTitle.data());
    menu_redraw(resident, kRedrawTitle);
    MacroKey key;
    if (ask_macro_key(resident, kKeyPrompt, kReviseHelp, key) == MenuOutcome::kLeaveAll)
        return MenuOutcome::kLeaveAll;
    // Two zeros are the answer of ask_macro_key when the user went back with Ctrl+Shift+Up.
    if (key.modifier == 0 && key.scan == 0) return MenuOutcome::kStay;
    return without_macros(resident, [&] {
        // From here `record` is either the macro that was found, edited in place, or the work
        // buffer; the editor does not need to know which.
        uint8_t* record = macro_find(resident, key.modifier, key.scan);
        if (record == nullptr) {
            // Checked before the editor opens, so that nobody types a macro that cannot be stored.
            if (macro_table_full(resident)) {
                menu_message(resident, nullptr, kTableFull);
                return MenuOutcome::kStay;
            }
            std::array<uint8_t, kMacroRecordSize>& work = resident.macro_menu.work;
            work.fill(0);
            work[0] = key.modifier;
            work[1] = key.scan;
            // A macro without keys is the opening command directly followed by the closing one.
            // The editor's load stops at the closing pair, so a new macro opens with an empty
            // line.
            work[2] = kCommandMarker;
            work[3] = command::kQuietOn;
            work[4] = kCommandMarker;
            work[5] = command::kQuietOff;
            record = work.data();
        }
        // Bytes 6 and 7 tell whether there are keys: without any, the closing command is in 4 and
        // 5 and zeros follow; with one key, that key is in 4 and 5 and the closing command in 6
        // and 7. A new macro that was cancelled still has the zeros and is not stored.
        macro_editor(resident, kMacroPrompt, kEditorHelp, record);
        // A macro left without keys is not made.
        if (record[6] != 0 || record[7] != 0) macro_store(resident, record);
        return MenuOutcome::kStay;
    });
}

MenuOutcome duplicate(MenusPart& resident) {
    menu_set_title(resident, kDuplicateTitle.data());
    menu_redraw(resident, kRedrawTitle);
    MacroKey from;
    if (ask_macro_key(resident, kKeyPrompt, kDuplicateFromHelp, from) == MenuOutcome::kLeaveAll)
        return MenuOutcome::kLeaveAll;
    if (from.modifier == 0 && from.scan == 0) return MenuOutcome::kStay;
    // Looked up before the second question, so that an undefined key is refused at once. The
    // record is read only after that question, so it must stay in place until then.
    const uint8_t* source = macro_find(resident, from.modifier, from.scan);
    if (source == nullptr) {
        menu_message(resident, nullptr, kNotDefined);
        return MenuOutcome::kStay;
    }
    MacroKey to;
    if (ask_macro_key(resident, kKeyPrompt, kDuplicateToHelp, to) == MenuOutcome::kLeaveAll)
        return MenuOutcome::kLeaveAll;
    if (to.modifier == 0 && to.scan == 0) return MenuOutcome::kStay;
    // The receiving key must be free: duplicating does not replace a macro. This also refuses the
    // source key itself.
    if (macro_find(resident, to.modifier, to.scan) != nullptr) {
        menu_message(resident, nullptr, kAlreadyDefined);
        return MenuOutcome::kStay;
    }
    if (macro_table_full(resident)) {
        menu_message(resident, nullptr, kTableFull);
        return MenuOutcome::kStay;
    }
    std::array<uint8_t, kMacroRecordSize>& work = resident.macro_menu.work;
    work.fill(0);
    // Starts at byte 2 because bytes 0 and 1 name the key and must differ from the source's. Pairs
    // are copied up to and including the zero pair; what lies behind it stays zero from the fill.
    for (size_t at = 2; at + 1 < kMacroRecordSize; at += 2) {
        work[at] = source[at];
        work[at + 1] = source[at + 1];
        if (source[at] == 0 && source[at + 1] == 0) break;
    }
    work[0] = to.modifier;
    work[1] = to.scan;
    macro_store(resident, work.data());
    return MenuOutcome::kStay;
}

// An undefined key brings a message and the question again, so this dialog ends only when a macro
// has been erased or the user backs out.
MenuOutcome erase(MenusPart& resident) {
    for (;;) {
        menu_set_title(resident, kEraseTitle.data());
        menu_redraw(resident, kRedrawTitle);
        MacroKey key;
        if (ask_macro_key(resident, kKeyPrompt, kEraseHelp, key) == MenuOutcome::kLeaveAll)
            return MenuOutcome::kLeaveAll;
        if (key.modifier == 0 && key.scan == 0) return MenuOutcome::kStay;
        if (macro_erase(resident, key.modifier, key.scan)) return MenuOutcome::kStay;
        menu_message(resident, nullptr, kEraseNotDefined);
    }
}

// Identify: the names of the macro keys in table order along the item
// line, one selected at a time.
struct KeyList {
    MenusPart& resident;
    // Members are initialized in the order they are declared, so `resident` must stay above this
    // one. The count is taken once, when the list is made.
    int count = resident.settings.general.macro_count;
    int current = 0;
    int first = 0;

    // `slot` must be below count. The first two bytes of a record are the modifier and scan code
    // of its key, the same pair ask_macro_key gives.
    std::string name(int slot) const {
        const uint8_t* record =
            resident.settings.macro_table.data() + static_cast<size_t>(slot) * kMacroRecordSize;
        return macro_key_name(record[0], record[1]);
    }

    int prompt_length() const { return static_cast<int>(std::strlen(kIdentifyPrompt)); }

    // The line from `from` through the current name keeps within its length.
    bool shown_from(int from) const {
        // Unlike the editor's line_length, the last slot is included here, because there is no
        // position after the last name.
        int length = prompt_length();
        for (int slot = from; slot <= current; ++slot)
            length += static_cast<int>(name(slot).size());
        return length <= kMacroLineLength;
    }

    void follow() {
        if (count == 0) return;
        // Moving left past the edge makes the current name the first. Moving right drops names
        // from the left only until the current one fits: with the 12 characters of the prompt and
        // names of 10, six fit in 72, so reaching the seventh moves `first` to 1. It stops at the
        // current name even if that alone is too long.
        if (current < first) first = current;
        while (first < current && !shown_from(first)) ++first;
    }

    void lay_out() {
        std::array<char, 80>& line = resident.macro_menu.item_line;
        std::string text = kIdentifyPrompt;
        MenuFrame& frame = resident.menus.frame;
        // With no names the prompt itself is selected.
        frame.position = 1;
        // Leaves out the blank at the end of the prompt: 11 of its 12 characters.
        frame.length = static_cast<uint8_t>(prompt_length() - 1);
        for (int slot = first; slot < count; ++slot) {
            const std::string shown = name(slot);
            // Names are shown whole or not at all. Keeping the text within 74 characters also
            // makes sure that it and its end mark fit the 80-character line below.
            if (text.size() + shown.size() > static_cast<size_t>(kMacroLineLength)) break;
            if (slot == current) {
                // The name's last character is left out of the selection: a first name of 8
                // characters, after the prompt of 12, gives position 13 and length 7.
                frame.position = static_cast<uint8_t>(text.size() + 1);
                frame.length = static_cast<uint8_t>(shown.size() - 1);
            }
            text += shown;
        }
        std::memcpy(line.data(), text.c_str(), text.size() + 1);
        // The frame keeps only a pointer, so the line has to be in the resident's state; `text` is
        // gone when this method returns.
        frame.item_line = line.data();
        frame.help_line = kIdentifyHelp;
        frame.hot_letter = kNoHotLetter;
    }
};

MenuOutcome identify(MenusPart& resident) {
    KeyList list{resident};
    // The name last spoken by the spoken menus; -1 before the first.
    int said = -1;
    for (;;) {
        list.follow();
        list.lay_out();
        menu_redraw(resident, kRedrawItems | kRedrawHelp);
        menu_highlight(resident, true);
        // Rounds that follow a beep or an empty read draw the line again but must not say the same
        // name again.
        if (list.current != said) {
            if (said < 0)
                spoken_menu_entered(resident);
            else
                spoken_menu_moved(resident);
            said = list.current;
        }
        const std::optional<MenuKey> key = menu_read_key(resident);
        if (!key) continue;
        const uint8_t character = key->character;
        const uint8_t scan = key->scan;
        menu_highlight(resident, false);
        // These go back to the macros menu; only Alt-Esc and Alt-X below leave all menus.
        if (character == kEscape || character == kEnter || character == 'X' || character == 'x')
            return MenuOutcome::kStay;
        // Keys without a character of their own come with character 0 and are told apart by scan
        // code; any other character is refused.
        if (character != kExtended) {
            menu_beep(resident);
            continue;
        }
        switch (scan) {
            case scan_code::kRight:
            case scan_code::kCtrlRight:
                // Written as current + 1 so that an empty list beeps too: 1 >= 0.
                if (list.current + 1 >= list.count)
                    menu_beep(resident);
                else
                    ++list.current;
                break;
            case scan_code::kLeft:
            case scan_code::kCtrlLeft:
                if (list.current == 0)
                    menu_beep(resident);
                else
                    --list.current;
                break;
            case scan_code::kUp:
            case scan_code::kCtrlUp:
                return MenuOutcome::kStay;
            case scan_code::kEsc:  // Alt-Esc
            case scan_code::kX:    // Alt-X
                return MenuOutcome::kLeaveAll;
            default:
                menu_beep(resident);
                break;
        }
    }
}

}  // namespace

// Shows a prompt and takes one key, which may be any key combination and so cannot be read as a
// menu key. Ctrl+Shift+Up and Ctrl+Shift+Esc are kept for leaving and cannot be chosen: both clear
// `key`, the first returning kStay and the second kLeaveAll. As kStay also comes with a real key,
// callers must test for the two zeros.
MenuOutcome ask_macro_key(MenusPart& resident, const char* prompt, const char* help,
                          MacroKey& key) {
    MenuFrame& frame = resident.menus.frame;
    frame.item_line = prompt;
    frame.help_line = help;
    menu_redraw(resident, kRedrawItems | kRedrawHelp);
    frame.position = 1;
    // For "Enter key: " this is 11 + 6 = 17 columns.
    frame.length = static_cast<uint8_t>(std::strlen(prompt) + kKeyPromptExtra);
    frame.hot_letter = kNoHotLetter;
    menu_highlight(resident, true);

    // Must come before capture mode goes on, or a key typed ahead would be taken as the answer.
    drop_waiting_keys(resident);
    // Hidden menus (a playing macro's) leave the application's rows where
    // the box would be: there is nothing of the prompt to read.
    // Spoken menus say the dialog's title first when it is new.
    if (spoken_menus_heard(resident))
        spoken_field_entered(resident, prompt, nullptr);
    else if (menus_visible(resident))
        menu_say_item_and_help(resident);

    capture_mode_on(resident);
    const uint16_t word = macro_dialog_key(resident);
    // Switched off as soon as the key is in, ahead of every return below, so that no way out
    // leaves capture mode on.
    capture_mode_off(resident);
    // In a captured word the low byte is used as the modifier state, where the editor reads a
    // character from it.
    key.modifier = static_cast<uint8_t>(word);
    key.scan = static_cast<uint8_t>(word >> 8);
    menu_highlight(resident, false);

    if (ctrl_with_shift(key.modifier)) {
        if (key.scan == scan_code::kUp) {
            key = {};
            return MenuOutcome::kStay;
        }
        if (key.scan == scan_code::kEsc) {
            key = {};
            return MenuOutcome::kLeaveAll;
        }
        // Any other Ctrl+Shift key is played from the Ctrl column.
        key.modifier = kModifierCtrl;
    }
    return MenuOutcome::kStay;
}

MenuOutcome macros_menu(MenusPart& resident) {
    // The loop calls this with the letter of the chosen item and gets the dialog's outcome back.
    return menu_loop(resident, kMacrosMenu, 'R', [&](uint8_t letter) {
        switch (letter) {
            case 'R':
                return revise(resident);
            case 'D':
                return duplicate(resident);
            case 'E':
                return erase(resident);
            case 'I':
                return identify(resident);
            default:
                return MenuOutcome::kStay;
        }
    });
}

}  // namespace controller
