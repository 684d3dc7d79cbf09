/*
 * Keeps cursor places under keys and sends a cursor back to them, or to a typed row and column.
 * Marking and going share one key prompt, which ends with a masked modifier and scan code or with
 * the way the user left it. The key gives an index into the two-byte entries of the settings'
 * placemarker table, which marking writes and going reads. Typed text is parsed into optional
 * 1-based parts, checked for range before they become 0-based positions. The menu session tells
 * which cursor is active, and the dialogs change it there.
 */
#include "controller/menus/placemarkers.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "controller/menus/menus_part.h"
#include "controller/commands/command_numbers.h"
#include "controller/keyboard/command_table.h"
#include "controller/keyboard/key_map.h"
#include "controller/keyboard/key_names.h"
#include "controller/keyboard/macros.h"
#include "controller/machine/machine_routines.h"
#include "controller/machine/timed_wait.h"
#include "controller/menus/fields.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/spoken_menus.h"
#include "controller/menus/menu_reading.h"
#include "controller/review/reading.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/char_class.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

namespace scan_code = pc::scan_code;

constexpr MenuTitle kPlacemarkerTitle = menu_title(5, " YARO Placemarker  ", 5);
constexpr MenuTitle kGoToTitle = menu_title(9, " YARO Go To ", 8);

constexpr const char* kPrompt = "enter place marker key";
constexpr const char* kSetHelp = "enter a key to mark the place of the active cursor";
constexpr const char* kGoHelp = "Press place marker, alpha or enter key.";

constexpr const char* kPositionPrompt = "Enter position ";
constexpr const char* kPositionHelp = "Enter the number of the row and column you wish to go to.";
constexpr int kPositionLength = 10;
constexpr const char* kRowRange = "The row number must be between 1 and 25.";
constexpr const char* kColumnRange = "The column number must be between 1 and 80.";
constexpr int kRows = 25;
constexpr int kColumns = 80;

// Only the YARO key and the Shift, Ctrl and Alt bits name a placemarker.
constexpr uint8_t kPlacemarkerModifierMask = 0x8F;
constexpr uint8_t kLeftShiftAlone = 0x02;

constexpr uint16_t command_word(uint8_t number) {
    return static_cast<uint16_t>(number << 8 | kCommandMarker);
}

// Bits 4 to 6 are dropped, so they cannot make one key look like two. 0x42 becomes 0x02, left
// Shift alone, which is then turned into kModifierShift to match the Shift column.
uint8_t masked(uint8_t modifier) {
    const uint8_t m = modifier & kPlacemarkerModifierMask;
    return m == kLeftShiftAlone ? kModifierShift : m;
}

// The whole masked byte is compared, so a combination that equals none of the four values shares
// column 0 with the plain key.
int placemarker_column(uint8_t masked_modifier) {
    switch (masked_modifier) {
        case kModifierYaro:
            return 1;
        case kModifierCtrl:
            return 2;
        case kModifierAlt:
            return 3;
        case kModifierShift:
            return 4;
        default:
            return 0;
    }
}

uint8_t* entry_of(MenusPart& resident, int index) {
    return resident.settings.placemarker_table.data() + index * 2;
}

bool quiet_mode(const MenusPart& resident) {
    return resident.modes.no_interrupt_mode != 0;
}

// The captured key word: (modifier byte, scan code).
struct PromptKey {
    uint8_t modifier = 0;
    uint8_t scan = 0;
};

// What the key prompt ended with: a key, or a return value for the dialog.
// How the prompt ended without a key: Esc or Up, or Enter or Down (which
// Placemarkers refuses with the menu beep and Go To takes as going on to
// the position field).
enum class PromptExit : uint8_t {
    kKey,
    kEscOrUp,
    kEnterOrDown,
};
struct PromptEnd {
    PromptExit exit = PromptExit::kKey;
    PromptKey pressed;
};

// Makes the whole prompt the selected item, so that the menus' reading functions can speak it.
// Position 1 and length 23, one more than the prompt's 22 characters, select columns 2 to 24 of
// the item line.
void prompt_draw(MenusPart& resident, const char* help) {
    MenuFrame& frame = resident.menus.frame;
    frame.item_line = kPrompt;
    frame.help_line = help;
    menu_redraw(resident, kRedrawAll);
    frame.position = 1;
    frame.length = static_cast<uint8_t>(std::strlen(kPrompt) + 1);
    frame.hot_letter = kNoHotLetter;
    menu_highlight(resident, true);
}

// Keys waiting in the buffer are dropped; a say line among them (or left
// pending) speaks the prompt.
void prompt_clear_keys(MenusPart& resident) {
    ReadingState& reading = resident.reading;
    if (reading.pending_command != 0) {
        if (reading.pending_command == command_word(command::kSayLine))
            menu_say_item_and_help(resident);
        reading.pending_command = 0;
    }
    while (key_waiting(resident)) {
        if (key_take(resident) == command_word(command::kSayLine)) menu_say_item_and_help(resident);
    }
}

// One key in capture mode, as (modifier byte, scan code).
PromptKey capture_key(MenusPart& resident) {
    // A word for which macro_frame_key_run returns true is not the answer: the loop waits for
    // another with capture mode still on, and turns it off once the answer is in hand.
    capture_mode_on(resident);
    uint16_t word = 0;
    do {
        while (!key_waiting(resident)) key_wait_idle(resident);
        word = key_take(resident);
    } while (macro_frame_key_run(resident, word));
    capture_mode_off(resident);
    // The low byte is the modifier and the high byte the scan code: 0x1E80 gives modifier 0x80 and
    // scan code 0x1E.
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
}

// The prompt shared by Placemarkers (go false) and Go To (go true).
PromptEnd key_prompt(MenusPart& resident, bool go) {
    // The outer loop draws and announces the prompt; the inner one reads keys while it stands.
    // Setting again brings a fresh drawing, a bare continue in the switch just waits for the next
    // key, and a break from the switch offers the key as a placemarker.
    for (;;) {
        prompt_draw(resident, go ? kGoHelp : kSetHelp);
        spoken_field_entered(resident, nullptr, nullptr);
        if (!quiet_mode(resident)) prompt_clear_keys(resident);
        bool again = false;
        while (!again) {
            PromptKey key;
            if (!quiet_mode(resident)) {
                key = capture_key(resident);
                // This command arrives as a captured word, as a key does, and without the test it
                // would go on to the placemarker lookup.
                if (key.modifier == kCommandMarker && key.scan == command::kHomeRow) {
                    command_run(resident, command::kHomeRow);
                    again = true;
                    continue;
                }
            } else {
                const std::optional<MenuKey> read = menu_read_key(resident);
                if (!read) {
                    again = true;
                    continue;
                }
                key = {read->character, read->scan};
            }
            const uint8_t modifier = masked(key.modifier);
            switch (key.scan) {
                case scan_code::kUp:
                    if (modifier == kModifierYaro) {
                        menu_say_item_and_help(resident);
                        continue;
                    }
                    set_pending_command(resident, command::kSayLine);
                    menu_highlight(resident, false);
                    return {PromptExit::kEscOrUp, {}};
                case scan_code::kEsc:
                    // Only plain Esc leaves; with a modifier it can hold a placemarker, and so can
                    // Down. Enter ends the prompt whatever the modifier.
                    if (modifier != 0) break;
                    menu_highlight(resident, false);
                    return {PromptExit::kEscOrUp, {}};
                case scan_code::kEnter:
                    menu_highlight(resident, false);
                    if (!go) menu_beep(resident);
                    return {PromptExit::kEnterOrDown, {}};
                case scan_code::kDown:
                    if (modifier != 0) break;
                    menu_highlight(resident, false);
                    if (go)
                        set_pending_command(resident, command::kSayLine);
                    else
                        menu_beep(resident);
                    return {PromptExit::kEnterOrDown, {}};
                case scan_code::kKeypad5:
                    if (modifier != 0 && modifier != kModifierYaro) break;
                    menu_say_item(resident);
                    continue;
                default:
                    break;
            }
            // Only a macro typed by hand can bring a scan code beyond the
            // table: refused as the prompt refuses a key.
            if (placemarker_index(modifier, key.scan) < 0) {
                menu_beep(resident);
                again = true;
                continue;
            }
            return {PromptExit::kKey, {modifier, key.scan}};
        }
    }
}

}  // namespace

// The modifier is masked here, so a byte straight from capture will do. Scan code 30 with Alt
// gives 30 * 5 + 3 = 153, and the highest index is 88 * 5 + 4 = 444.
int placemarker_index(uint8_t modifier, uint8_t scan) {
    if (scan >= kPlacemarkerScans) return -1;
    return scan * kPlacemarkerColumns + placemarker_column(masked(modifier));
}

MenuOutcome placemarker_set(MenusPart& resident) {
    menu_set_title(resident, kPlacemarkerTitle.data());
    menu_redraw(resident, kRedrawTitle);
    const PromptEnd end = key_prompt(resident, false);
    // Enter and Down, refused, leave all menus.
    if (end.exit == PromptExit::kEscOrUp) return MenuOutcome::kStay;
    if (end.exit == PromptExit::kEnterOrDown) return MenuOutcome::kLeaveAll;

    const std::string name = macro_key_name(end.pressed.modifier, end.pressed.scan);
    speak_raw(resident, name.data(), static_cast<int>(name.size()) - 1, kChannelKeyboard, 1);
    resident.menu_session.result_spoken = 1;
    spoken_done(resident, "marked");

    // An earlier mark under this key is overwritten. The index cannot be -1, as the prompt returns
    // only keys the lookup accepts.
    uint8_t* entry = entry_of(resident, placemarker_index(end.pressed.modifier, end.pressed.scan));
    const MenuSession& menu_session = resident.menu_session;
    if (menu_session.yaro_active) {
        entry[0] = yaro_row(resident.screen);
        entry[1] = yaro_col(resident.screen);
    } else {
        // The PC cursor's place comes from the session because fields move the cursor itself while
        // the menus are open. Bit 7 tells the two kinds apart: row 12 is stored as 0x8C here and
        // as 0x0C for the YARO cursor.
        entry[0] = static_cast<uint8_t>(menu_session.pc_row | kPlacemarkerPcCursor);
        entry[1] = menu_session.pc_col;
    }
    menu_highlight(resident, false);
    return MenuOutcome::kLeaveAll;
}

PlacemarkerGo placemarker_go(MenusPart& resident) {
    for (;;) {
        const PromptEnd end = key_prompt(resident, true);
        if (end.exit == PromptExit::kEscOrUp) return PlacemarkerGo::kBack;
        if (end.exit == PromptExit::kEnterOrDown) return PlacemarkerGo::kAskPosition;
        const uint8_t* entry =
            entry_of(resident, placemarker_index(end.pressed.modifier, end.pressed.scan));
        // The row byte is enough to tell an empty entry: with 25 rows the last is 24, or 0x98 with
        // bit 7 set.
        if (entry[0] == kPlacemarkerEmpty) {
            menu_beep(resident);
            continue;
        }
        const int row = entry[0] & ~kPlacemarkerPcCursor;
        const int column = entry[1];
        MenuSession& menu_session = resident.menu_session;
        if (entry[0] & kPlacemarkerPcCursor) {
            // The PC cursor is routed to its place and the YARO cursor is set directly; either way
            // the kind of cursor marked becomes the active one.
            route_start(resident, kRouteGrid, row, column, true);
            menu_session.yaro_active = 0;
        } else {
            menu_session.yaro_active = 1;
            set_yaro_position(resident, row, column);
        }
        if (!quiet_mode(resident)) set_pending_command(resident, command::kSayWord);
        menu_highlight(resident, false);
        resident.menu_session.result_spoken = 1;
        return PlacemarkerGo::kReached;
    }
}

MenuOutcome go_to_dialog(MenusPart& resident) {
    menu_set_title(resident, kGoToTitle.data());
    menu_redraw(resident, kRedrawTitle);
    const PlacemarkerGo reached = placemarker_go(resident);
    if (reached == PlacemarkerGo::kBack) return MenuOutcome::kStay;
    if (reached == PlacemarkerGo::kReached) return MenuOutcome::kLeaveAll;
    for (;;) {
        const uint8_t* text = input_field(resident, 1, kPositionPrompt, nullptr, kPositionHelp,
                                          kPositionLength, FieldKind::kPrintable);
        // The first byte of the returned text doubles as an exit code, so it is tested before the
        // text is parsed.
        if (text[0] == kFieldLeaveAll) return MenuOutcome::kLeaveAll;
        if (text[0] == kFieldCancel || text[0] == kFieldBack) return MenuOutcome::kStay;
        const Position position = parse_position(text);
        bool refused = false;
        // An absent part passes unchecked, so a row or a column may be given alone. Row 30 with
        // column 90 shows both messages before the field returns.
        if (position.row && (*position.row < 1 || *position.row > kRows)) {
            menu_message(resident, nullptr, kRowRange);
            refused = true;
        }
        if (position.column && (*position.column < 1 || *position.column > kColumns)) {
            menu_message(resident, nullptr, kColumnRange);
            refused = true;
        }
        if (!refused) return go_to_position(resident, position);
    }
}

// Expects parts already in range. A missing part keeps the YARO cursor's present value: row 10
// alone goes to row 9, counted from 0, in the same column. With neither part the cursor stays put
// but still becomes active.
MenuOutcome go_to_position(MenusPart& resident, const Position& position) {
    const int row = position.row ? *position.row - 1 : yaro_row(resident.screen);
    const int column = position.column ? *position.column - 1 : yaro_col(resident.screen);
    set_yaro_position(resident, row, column);
    resident.menu_session.yaro_active = 1;
    return MenuOutcome::kLeaveAll;
}

namespace {

// Digits run together into one number, held at a bound far beyond any row
// or column so that a long run of digits cannot overflow.
constexpr int kNumberBound = 100000;

bool in_item_range(uint8_t c) {
    return c >= '0' && c <= 'z';
}
bool tags_column(uint8_t c) {
    return c == 'C' || c == 'c';
}

int read_number(const uint8_t*& at) {
    int number = 0;
    // The caller's pointer moves past the whole run of digits even after the value has stopped at
    // the bound: 123456 gives 100000.
    for (; is_digit(*at); ++at) number = std::min(number * 10 + (*at - '0'), kNumberBound);
    return number;
}

struct Item {
    bool found = false;
    bool column = false;
    int number = 0;
};

// Reads one number with its tag, in either order, and leaves the pointer behind it for the next
// call. Both "10c" and "c10" give column 10; another letter, or none, means a row. A letter with
// no number after it is no item.
Item read_item(const uint8_t*& at) {
    while (*at != 0 && !in_item_range(*at)) ++at;
    if (*at == 0) return {};
    Item item;
    if (is_digit(*at)) {
        item.number = read_number(at);
        while (*at != 0 && *at < 'A') ++at;
        item.column = tags_column(*at);
        if (*at != 0) ++at;
    } else {
        item.column = tags_column(*at);
        ++at;
        while (*at != 0 && !is_digit(*at)) ++at;
        if (*at == 0) return {};
        item.number = read_number(at);
    }
    item.found = true;
    return item;
}

}  // namespace

Position parse_position(const uint8_t* text) {
    Position position;
    const uint8_t* at = text;
    const Item first = read_item(at);
    if (!first.found) return position;
    (first.column ? position.column : position.row) = first.number;
    const Item second = read_item(at);
    if (!second.found) return position;
    std::optional<int>& slot = second.column ? position.column : position.row;
    // Two rows or two columns contradict each other, so both are dropped: "c5c10" gives an empty
    // position, while "r5c10" gives row 5 and column 10.
    if (slot) return {};
    slot = second.number;
    return position;
}

}  // namespace controller
