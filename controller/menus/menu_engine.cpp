/*
 * Draws a four-row box over the top of the screen, lets the user pick an item by arrow key or
 * letter, and reads the keys for it. What the box shows is held in one shared MenuFrame:
 * menu_select fills it for the current item, menu_redraw and menu_highlight put it on the screen,
 * and menu_read_key then supplies the next key. The first visible redraw saves the screen rows
 * under the box, and menu_close puts them back. While menus are hidden, selection and key reading
 * go on but nothing is drawn. Highlighting works from the frame, so it must be taken off before
 * the frame's position changes.
 */
#include "controller/menus/menu_engine.h"

#include <cstring>
#include <span>

#include "controller/menus/menus_part.h"
#include "controller/keyboard/command_table.h"
#include "controller/keyboard/macros.h"
#include "controller/keyboard/mode_commands.h"
#include "controller/machine/machine_routines.h"
#include "controller/machine/timed_wait.h"
#include "controller/review/reading.h"
#include "controller/review/screen_model.h"
#include "controller/text/char_class.h"
#include "controller/text/speak_text.h"
#include "controller/text/text_range.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

namespace scan_code = pc::scan_code;

constexpr int kTitleRow = 0;
constexpr int kItemRow = 1;
constexpr int kHelpRow = 2;
constexpr int kBottomRow = 3;
constexpr int kLastBoxColumn = kBoxColumns - 1;
constexpr int kTitleColumn = 22;
constexpr int kTextColumn = 2;
// Columns 2 to 77 hold 76 characters, the longest item line a MenuRecord allows.
constexpr int kLastTextColumn = 77;

constexpr uint8_t kTopLeft = 201;      // ╔
constexpr uint8_t kTopRight = 187;     // ╗
constexpr uint8_t kBottomLeft = 200;   // ╚
constexpr uint8_t kBottomRight = 188;  // ╝
constexpr uint8_t kVertical = 186;     // ║
constexpr uint8_t kHorizontal = 205;   // ═

constexpr uint16_t kBeepHz = 87;
constexpr uint32_t kBeepTicks = 2;

// Keys as menus see them: character, and scan code for extended keys.
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
// Character 0 means the key is told by its scan code alone.
constexpr uint8_t kExtended = 0;
// The enhanced keyboard's grey keys reach the BIOS buffer with this
// character; inside menus they act as the keys they duplicate.

bool colour_display(MenusPart& resident) {
    uint8_t mode = 0, columns = 0, page = 0;
    // Only the returned value decides the colour; the three outputs are required by the call and
    // then dropped.
    return video_mode(resident, mode, columns, page) != 0;
}

uint8_t box_attribute(MenusPart& resident) {
    return colour_display(resident) ? kBoxColour : kBoxMono;
}
uint8_t highlight_attribute(MenusPart& resident) {
    return colour_display(resident) ? kHighlightColour : kHighlightMono;
}
uint8_t message_attribute(MenusPart& resident) {
    return colour_display(resident) ? kMessageColour : kMessageMono;
}

// Splits the attribute into its low and high four bits: kHighlightColour 0x40 becomes foreground 0
// and background 4, black on red.
void paint(MenusPart& resident, int top, int left, int bottom, int right, uint8_t attribute) {
    screen_paint(resident, top, left, bottom, right, attribute & 0x0F, attribute >> 4);
}

void put_char(MenusPart& resident, int row, int column, uint8_t character) {
    menu_put_char(resident, row, column, character);
}

// The text's characters from `column` on, up to its NUL or the last column.
void put_text(MenusPart& resident, int row, int column, const char* text, int last_column) {
    for (; *text != '\0' && column <= last_column; ++text, ++column)
        put_char(resident, row, column, static_cast<uint8_t>(*text));
}

// put_text stops at the NUL, so without this the tail of a longer earlier text would stay behind a
// shorter one.
void clear_text_row(MenusPart& resident, int row) {
    for (int column = kTextColumn; column <= kLastTextColumn; ++column)
        put_char(resident, row, column, ' ');
}

// Writes characters only, so the colours painted before it stay. The loop runs over columns 1 to
// 78 and also blanks the two inner rows; the corners and sides are put in separately.
void draw_borders(MenusPart& resident) {
    put_char(resident, kTitleRow, 0, kTopLeft);
    put_char(resident, kBottomRow, 0, kBottomLeft);
    for (int column = 1; column < kLastBoxColumn; ++column) {
        put_char(resident, kTitleRow, column, kHorizontal);
        put_char(resident, kItemRow, column, ' ');
        put_char(resident, kHelpRow, column, ' ');
        put_char(resident, kBottomRow, column, kHorizontal);
    }
    put_char(resident, kTitleRow, kLastBoxColumn, kTopRight);
    put_char(resident, kBottomRow, kLastBoxColumn, kBottomRight);
    for (int row : {kItemRow, kHelpRow}) {
        put_char(resident, row, 0, kVertical);
        put_char(resident, row, kLastBoxColumn, kVertical);
    }
}

// Position is 1-based and the text starts at column 2, hence the + 1. An item with position 8 and
// length 11 covers columns 9 to 19. With length 0 the right edge would fall left of the left one,
// so nothing is painted.
void paint_selection(MenusPart& resident, uint8_t attribute) {
    const MenuFrame& frame = resident.menus.frame;
    if (frame.length == 0) return;
    paint(resident, kItemRow, frame.position + 1, kItemRow, frame.position + frame.length,
          attribute);
}


void speak_plain(MenusPart& resident, const char* text) {
    set_plain_text(resident.text.range,
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text),
                                            std::strlen(text)));
    speak_text(resident, kChannelSpeechPad,
               resident.settings.general.interruptable_speech_pad.get());
}

// The selected item as row 1 shows it, through the speech pad.
void speak_selected_from_screen(MenusPart& resident) {
    const MenuFrame& frame = resident.menus.frame;
    if (frame.length == 0) return;
    // Reading starts at the first text column whatever frame.position says, which fits the
    // position 1 that menu_message sets. The text must already be on the screen.
    pc::FarPtr first = cell_address(resident, kItemRow, kTextColumn);
    pc::FarPtr last = cell_address(resident, kItemRow, kTextColumn + frame.length - 1);
    set_memory_range(resident.text.range, resident.machine.memory, first.linear(), last.linear(),
                     kStrideCells);
    speak_text(resident, kChannelSpeechPad,
               resident.settings.general.interruptable_speech_pad.get());
}

}  // namespace

void menu_put_char(MenusPart& resident, int row, int column, uint8_t character) {
    pc::FarPtr cell = cell_address(resident, row, column);
    // A cell address of 0:0 means there is no cell to write; going on would overwrite the start of
    // memory.
    if (cell.segment == 0 && cell.offset == 0) return;
    resident.machine.memory.write8(cell.linear(), character);
}

bool menus_visible(const MenusPart& resident) {
    return resident.mode_state.menus_visible != 0;
}

// Draws the box itself when it is not there yet, then the rows named in parts; with parts 0 it
// only makes sure that the box exists. Hidden menus return before anything is saved or drawn.
void menu_redraw(MenusPart& resident, int parts) {
    if (!menus_visible(resident)) return;
    MenuState& menus = resident.menus;
    if (!menus.box_drawn) {
        // The save has to come before the first paint, or menu_close would restore the box instead
        // of the application's rows.
        screen_save(resident, kTitleRow, 0, kBottomRow, kLastBoxColumn, menus.save_area, true);
        // Set before the pending highlight is handled: menu_highlight would otherwise find no box
        // and merely mark itself pending again.
        menus.box_drawn = 1;
        paint(resident, kTitleRow, 0, kBottomRow, kLastBoxColumn, box_attribute(resident));
        draw_borders(resident);
        if (menus.highlight_pending) menu_highlight(resident, true);
    }
    const MenuFrame& frame = menus.frame;
    // No clearing here: a title from menu_title fills all 31 columns, 22 to 52, and so covers the
    // one before it.
    if (parts & kRedrawTitle) put_text(resident, kTitleRow, kTitleColumn, frame.title,
                                       kTitleColumn + kTitleLength - 1);
    if (parts & kRedrawItems) {
        clear_text_row(resident, kItemRow);
        put_text(resident, kItemRow, kTextColumn, frame.item_line, kLastTextColumn);
    }
    if (parts & kRedrawHelp) {
        clear_text_row(resident, kHelpRow);
        put_text(resident, kHelpRow, kTextColumn, frame.help_line, kLastTextColumn);
    }
}

// Turning it on before the box exists only notes the wish, which menu_redraw carries out after
// drawing the box; turning it off then cancels that wish. Both directions paint the item the frame
// names at that moment.
void menu_highlight(MenusPart& resident, bool on) {
    if (!menus_visible(resident)) return;
    MenuState& menus = resident.menus;
    if (on) {
        if (!menus.box_drawn) {
            menus.highlight_pending = 1;
            return;
        }
        menus.highlight_pending = 0;
        // The hardware cursor goes to the item's first character, and turning the highlight off
        // leaves it there.
        hw_cursor_show(resident, kItemRow, menus.frame.position + 1);
        paint_selection(resident, highlight_attribute(resident));
    } else {
        if (!menus.box_drawn) {
            menus.highlight_pending = 0;
            return;
        }
        paint_selection(resident, box_attribute(resident));
    }
}

// Does nothing when no box was drawn, so it can be called at the end of a menu that stayed hidden.
// Clearing box_drawn makes the next redraw save the screen afresh.
void menu_close(MenusPart& resident) {
    MenuState& menus = resident.menus;
    if (!menus.box_drawn) return;
    screen_restore(resident, kTitleRow, 0, kBottomRow, kLastBoxColumn, menus.save_area, -1, -1,
                   true);
    menus.box_drawn = 0;
}

// The frame keeps the pointers, not copies, so both texts must outlive their use in it. Nothing
// changes on the screen until menu_redraw.
void menu_set_texts(MenusPart& resident, const char* title, const char* item_line) {
    resident.menus.frame.title = title;
    resident.menus.frame.item_line = item_line;
}

void menu_set_title(MenusPart& resident, const char* title) {
    resident.menus.frame.title = title;
}

void menu_select_item(MenusPart& resident, const MenuItem& item) {
    MenuFrame& frame = resident.menus.frame;
    frame.position = item.position;
    frame.length = item.length;
    frame.hot_letter = item.hot_letter;
    frame.help_line = item.help;
}

// Returns the chosen item's hot letter, kMenuBack or kMenuLeaveAll, with the highlight off in each
// case. The count must be at least 1, since the first item is read without a check and the right
// arrow divides by the count.
uint8_t menu_select(MenusPart& resident, const MenuItem* items, int count, uint8_t initial) {
    MenuFrame& frame = resident.menus.frame;
    int i = 0;
    // A letter that is none of the hot letters starts on the first item.
    for (int j = 0; j < count; ++j) {
        if (items[j].hot_letter == initial) {
            i = j;
            break;
        }
    }
    // The item last spoken: a pass that stays on it (a refused key) says
    // nothing again.
    int said = -1;
    for (;;) {
        frame.position = items[i].position;
        frame.length = items[i].length;
        frame.hot_letter = items[i].hot_letter;
        std::optional<MenuKey> key;
        // Repeats while menu_read_key gives no key, so menus that become visible meanwhile get
        // their box on the next pass. On the first pass the highlight may come before the box; it
        // is then left pending and menu_redraw paints it.
        do {
            menu_highlight(resident, true);
            frame.help_line = items[i].help;
            menu_redraw(resident, kRedrawAll);
            // The first item goes through spoken_menu_entered, later ones through
            // spoken_menu_moved; repeated passes on the same item are silent.
            if (i != said) {
                if (said < 0)
                    spoken_menu_entered(resident);
                else
                    spoken_menu_moved(resident);
                said = i;
            }
            key = menu_read_key(resident);
        } while (!key);
        const uint8_t character = key->character;
        const uint8_t scan = key->scan;

        if (character == kEscape) {
            menu_highlight(resident, false);
            return kMenuBack;
        }
        if (character == kExtended) {
            switch (scan) {
                // Down opens the item just as Enter does, and Up goes back just as Esc does.
                case scan_code::kDown:
                case scan_code::kCtrlDown:
                    menu_highlight(resident, false);
                    return items[i].hot_letter;
                case scan_code::kUp:
                case scan_code::kCtrlUp:
                    menu_highlight(resident, false);
                    return kMenuBack;
                case scan_code::kAltEsc:
                case scan_code::kAltX:
                    menu_highlight(resident, false);
                    return kMenuLeaveAll;
                case scan_code::kLeft:
                case scan_code::kCtrlLeft:
                    // Both directions wrap: with 8 items, left from index 0 gives 7, and right
                    // from 7 gives (7 + 1) % 8 = 0.
                    i = i == 0 ? count - 1 : i - 1;
                    break;
                case scan_code::kRight:
                case scan_code::kCtrlRight:
                    i = (i + 1) % count;
                    break;
                default:
                    menu_beep(resident);
                    break;
            }
            // The frame still names the old item here, as only i has moved, so the right cells
            // lose their highlight.
            menu_highlight(resident, false);
            continue;
        }
        if (character == kEnter) {
            menu_highlight(resident, false);
            return items[i].hot_letter;
        }
        // Tested before the hot letters, so an item with the hot letter X could not be chosen by
        // typing it.
        if (character == 'X' || character == 'x') {
            menu_highlight(resident, false);
            return kMenuBack;
        }
        const uint8_t letter = to_upper_ascii(character);
        for (int j = 0; j < count; ++j) {
            if (items[j].hot_letter != letter) continue;
            menu_highlight(resident, false);
            // The old item's highlight is already off, so the frame may now move to the chosen
            // item and show its help.
            menu_select_item(resident, items[j]);
            menu_redraw(resident, kRedrawHelp);
            // On and at once off again: the colour does not last, but the cursor stays on the
            // chosen item.
            menu_highlight(resident, true);
            menu_highlight(resident, false);
            return letter;
        }
        menu_beep(resident);
        menu_highlight(resident, false);
    }
}

// Sets the texts on each call, which brings the menu's own title and item line back after a
// submenu has replaced them in the frame.
uint8_t menu_run(MenusPart& resident, const MenuRecord& menu, uint8_t initial) {
    menu_set_texts(resident, menu.title, menu.item_line);
    return menu_select(resident, menu.items, menu.count, initial);
}

// The positions follow the item line: "oN" starts at 1 with length 2, "ofF" at 5 with length 3.
// The record points into this same MenuState, so the state must stay at its address afterwards.
void menu_bind_two_choice(MenusPart& resident) {
    MenuState& menus = resident.menus;
    menus.two_choice_items[0] = {1, 2, kTwoChoiceOn, ""};
    menus.two_choice_items[1] = {5, 3, kTwoChoiceOff, ""};
    menus.two_choice.item_line = "oN  ofF";
    menus.two_choice.count = 2;
    menus.two_choice.items = menus.two_choice_items.data();
}

TwoChoice menu_two_choice(MenusPart& resident, const char* help_on, const char* help_off,
                          bool on) {
    MenuState& menus = resident.menus;
    if (menus.two_choice.items == nullptr) menu_bind_two_choice(resident);
    menus.two_choice_items[0].help = help_on;
    menus.two_choice_items[1].help = help_off;
    // Only the item line is replaced; the title stays whatever the caller put in the frame.
    menus.frame.item_line = menus.two_choice.item_line;
    const uint8_t result = menu_select(resident, menus.two_choice.items, menus.two_choice.count,
                                       on ? kTwoChoiceOn : kTwoChoiceOff);
    if (result == kMenuLeaveAll) return TwoChoice::kLeaveAll;
    if (result == kTwoChoiceOn) return TwoChoice::kOn;
    if (result == kTwoChoiceOff) return TwoChoice::kOff;
    return TwoChoice::kBack;
}

// Shows the text in the item row, beeps, speaks it, waits kMessageTicks, then puts the earlier
// frame back. The caller is held up for that whole time.
void menu_message(MenusPart& resident, const char* title, const char* text) {
    MenuState& menus = resident.menus;
    // Hidden menus (a macro's quiet section) paint nothing over the
    // application's rows: the message is only heard.
    if (!menus_visible(resident)) {
        menu_beep(resident);
        speak_plain(resident, text);
        return;
    }
    const MenuFrame kept = menus.frame;
    // A box drawn only for the message goes away with it.
    const bool box_was_drawn = menus.box_drawn != 0;
    if (title != nullptr) menus.frame.title = title;
    menus.frame.item_line = text;
    menus.frame.help_line = " ";
    // Drawn first, so that the rows under it are saved before the message
    // colours them.
    menu_redraw(resident, 0);
    paint(resident, kTitleRow, 0, kBottomRow, kLastBoxColumn, message_attribute(resident));
    menu_redraw(resident, kRedrawAll);
    menu_beep(resident);
    // Set only after the redraw, to tell the speech routine how many cells of the item row to
    // read.
    menus.frame.position = 1;
    menus.frame.length = static_cast<uint8_t>(std::strlen(text));
    speak_selected_from_screen(resident);
    delay_ticks(resident, kMessageTicks);
    // The whole box returns to its plain colour, so an item's highlight is not restored here;
    // menu_select paints it again on its next pass.
    paint(resident, kTitleRow, 0, kBottomRow, kLastBoxColumn, box_attribute(resident));
    menus.frame = kept;
    menu_redraw(resident, kRedrawAll);
    if (!box_was_drawn) menu_close(resident);
}

void menu_idle_step(MenusPart& resident) {
    pending_command_pump(resident);
    macro_menu_feed(resident);
}

// With the box drawn it waits until a key comes; without it, one empty poll returns no key so that
// the caller can look again. Commands found among the keys are run here and reading goes on, so
// callers do not see them.
std::optional<MenuKey> menu_read_key(MenusPart& resident) {
    for (;;) {
        if (resident.menus.box_drawn) {
            resident.menus.waiting_for_key = 1;
            while (!key_waiting(resident)) {
                menu_idle_step(resident);
                // Asked again because the idle step may itself have brought a key, which should
                // not have to wait.
                if (!key_waiting(resident)) key_wait_idle(resident);
            }
            resident.menus.waiting_for_key = 0;
        } else {
            if (!key_waiting(resident)) menu_idle_step(resident);
            if (!key_waiting(resident)) {
                // Where the PC would poll again: time goes on.
                key_wait_idle(resident);
                return std::nullopt;
            }
        }
        // The low byte is the character and the high byte the scan code: 0x1C0D is Enter,
        // character 13 with scan code 0x1C.
        const uint16_t key = key_take(resident);
        uint8_t character = static_cast<uint8_t>(key);
        const uint8_t scan = static_cast<uint8_t>(key >> 8);
        // With scan code 0 the character is left as it was typed.
        if (character == scan_code::kGreyCharacter && scan != 0) character = kExtended;

        if (!resident.synth.speech_on) resident.synth.speech_on = 0xFF;

        if (character == kCommandMarker) {
            // A menu is already open, so the menu command opens no second one; it stops macro
            // playback, ends quiet and waits for the next key.
            if (scan == command::kMenu) {
                macro_playback_stop(resident);
                quiet_off(resident);
                continue;
            }
            if (command_handler(resident, scan) != nullptr) {
                resident.command_pass.continue_flag = 0xFF;
                command_run(resident, scan);
                continue;
            }
            // A stuffed marker with scan 0xFF and no command reads as no
            // key, like an empty poll of a hidden box.
            if (scan == kCommandMarker) return std::nullopt;
            return MenuKey{character, scan};
        }
        // Keys that a playing macro supplies are not echoed in speech. An extended key is spoken
        // by its scan code, as its character is 0.
        if (!macro_playing(resident)) {
            speak_key(resident, character != kExtended, character != kExtended ? character : scan,
                      kChannelKeyboard);
        }
        return MenuKey{character, scan};
    }
}

// Returns only after the tone has lasted its two ticks; the tone of 0 ends it.
void menu_beep(MenusPart& resident) {
    tone(resident, kBeepHz);
    delay_ticks(resident, kBeepTicks);
    tone(resident, 0);
}

}  // namespace controller
