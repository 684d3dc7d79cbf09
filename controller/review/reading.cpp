#include "controller/review/reading.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "controller/commands/command_numbers.h"
#include "controller/commands/command_opening.h"
#include "controller/core/resident.h"
#include "controller/keyboard/key_map.h"
#include "controller/machine/machine_routines.h"
#include "controller/review/menu_reading.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/review/word_class.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/char_class.h"
#include "controller/text/speak_text.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

// Keys for the application: (character, scan code).
struct AppKey {
    uint8_t character;
    uint8_t scan;
};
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
constexpr AppKey kDelete{0, pc::scan_code::kDelete};
constexpr AppKey kBackspace{8, pc::scan_code::kBackspace};

constexpr std::string_view kBlankWord = "blank";
constexpr std::string_view kBlankInLine = " blank ";
constexpr std::string_view kGraphicWord = "graphic";
constexpr std::string_view kGraphicInLine = " graphic ";
constexpr std::string_view kSpaceWord = " space ";
constexpr std::string_view kTopWord = "top";
constexpr std::string_view kBottomWord = "bottom";

constexpr uint8_t kBlank = ' ';
constexpr uint16_t kQuickPressTicks = 18;

// The keys that started say all (keypad 2, the YARO key, Alt) and "no key
// yet" do not stop it.
constexpr uint8_t kSayAllKeys[] = {pc::scan_code::kDown, pc::scan_code::kInsert, pc::scan_code::kAlt,
                                   0xFF};
constexpr uint8_t kSayAllFailuresToStop = 2;
constexpr uint16_t kSayAllTopHz = 500;
constexpr uint16_t kSayAllHzStep = 15;
constexpr uint8_t kSayAllToneSteps = 25;
constexpr int kSayAllClickIterations = 2000;

constexpr int kTopScreenRow = 0;
constexpr int kBottomScreenRow = 24;

int speech_pad_interruptable(const Resident& resident) {
    return resident.settings.general.interruptable_speech_pad.get();
}

int keyboard_interruptable(const Resident& resident) {
    return resident.settings.general.interruptable_keyboard.get();
}

void speak_fixed(Resident& resident, std::string_view text) {
    speak_raw(resident, text.data(), static_cast<int>(text.size()) - 1, kChannelSpeechPad,
              speech_pad_interruptable(resident));
}

// Every movement ends so: the keyboard hook starts its pass again, which
// runs a routing step at once and then the pump.
void continue_at_once(Resident& resident) {
    resident.keyboard.continue_flag = 0;
}

void key_for_application(Resident& resident, AppKey key) {
    key_insert(resident, kInsertAtHead, key.character, key.scan);
}

bool route_by_keys(const Resident& resident) {
    return resident.settings.reading.route_style == kRouteControls;
}

void yaro_move(Resident& resident, int row, int column) {
    set_yaro_position(resident, row, column);
    yaro_show(resident);
}

// The application's cursor towards (row, column): by the application's own
// key when routes go by keys, else by a route of `kind`.
void pc_move(Resident& resident, AppKey key, uint8_t kind, int row, int column) {
    if (route_by_keys(resident))
        key_for_application(resident, key);
    else
        route_start(resident, kind, row, column);
}

// The active cursor to (row, column): the YARO cursor, or the application's.
void cursor_move(Resident& resident, bool yaro, AppKey key, uint8_t kind, int row, int column) {
    if (yaro)
        yaro_move(resident, row, column);
    else
        pc_move(resident, key, kind, row, column);
}

// The opening of the reading commands whose help-mode name goes on the
// speech pad channel.
bool reading_opening(Resident& resident, uint8_t number) {
    if (resident.modes.help_mode_flag) {
        speak_command_name(resident, number, kChannelSpeechPad, speech_pad_interruptable(resident));
        return true;
    }
    command_label(resident, number);
    return false;
}

// Screen cells from `first` to `last`, on the speech pad.
void speak_cells(Resident& resident, uint32_t first, uint32_t last) {
    set_memory_range(resident.text.range, resident.machine.memory, first, last, kStrideCells);
    speak_text(resident, kChannelSpeechPad, speech_pad_interruptable(resident));
}

// One screen cell as a character: its name, a phonetic word, " graphic ".
void speak_one_cell(Resident& resident, uint32_t cell, int channel, int interruptable,
                    bool announce_graphic) {
    TextState& text = resident.text;
    set_memory_range(text.range, resident.machine.memory, cell, cell, kStridePlain);
    if (announce_graphic) text.graphic_announce_flag = kFlagOn;
    speak_text(resident, channel, interruptable);
    text.graphic_announce_flag = 0;
    text.range.text_stride = kStrideCells;
}

uint8_t attribute_at(const Resident& resident, uint32_t cell) {
    return resident.machine.memory.read8(cell + 1);
}

// A quick second press is within 18 ticks of the last slow one; each quick
// press toggles the double-press flag, a slow one clears it.
void double_press(Resident& resident, uint32_t& press_time, uint8_t& flag) {
    uint16_t now = tick_word(resident);
    if (static_cast<uint16_t>(now - static_cast<uint16_t>(press_time)) > kQuickPressTicks) {
        flag = 0;
        press_time = now;
        return;
    }
    flag = flag ? 0 : kFlagOn;
}

void composite(Resident& resident, uint8_t number, uint8_t movement, uint8_t reading) {
    if (command_opening(resident, number)) return;
    key_insert(resident, kInsertAtHead, kCommandMarker, movement);
    set_pending_command(resident, reading);
}

// The start of the last word of the line that line_setup has just set up:
// back over the trailing blanks, then to the word's first cell. A word that
// starts in the window's left column arms the wrap again.
int last_word_start(Resident& resident) {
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
    return std::min(kLineCopyFirst + screen.cursor_offset, line_copy_last_character(screen));
}

void stop_say_all(Resident& resident) {
    ReadingState& reading = resident.reading;
    reading.pending_command = 0;
    resident.settings.general.interruptable_speech_pad.set(reading.say_all_saved_interruptable);
    reading.move_failed = 0;
    reading.say_all_idle = kFlagOn;
    reading.say_all_failures = kFlagOn;
}

void click_say_all_line(Resident& resident) {
    ReadingState& reading = resident.reading;
    tone(resident, static_cast<uint16_t>(kSayAllTopHz - kSayAllHzStep * reading.say_all_tone));
    busy_wait(resident, kSayAllClickIterations);
    tone(resident, 0);
    reading.say_all_tone = reading.say_all_tone >= kSayAllToneSteps ? 0 : reading.say_all_tone + 1;
}

// Read line one and twenty five: a row of page 0, whatever page is shown
// and whatever the window; controls and graphics at the end are dropped too,
// the code page's letters kept.
void read_screen_row(Resident& resident, uint8_t number, int row) {
    if (reading_opening(resident, number)) return;
    video_refresh(resident);
    const VideoState& state = resident.screen.video_state;
    const pc::Memory& memory = resident.machine.memory;
    const int columns = screen_columns(state);
    uint32_t start = pc::linear(video_segment(state), 0) + static_cast<uint32_t>(row * columns * 2);
    int last = columns - 1;
    auto unreadable = [&](int cell) {
        uint8_t c = memory.read8(start + static_cast<uint32_t>(cell) * 2);
        return c <= ' ' || (c > '~' && !is_letter(c));
    };
    while (last >= 0 && unreadable(last)) --last;
    if (last != columns - 1) ++last;
    if (last > 0)
        speak_cells(resident, start, start + static_cast<uint32_t>(last) * 2);
    else
        speak_fixed(resident, kBlankWord);
}

}  // namespace

bool pending_command_pump(Resident& resident) {
    ReadingState& reading = resident.reading;
    if (reading.pending_command == 0 || resident.route.route_active || key_waiting(resident))
        return false;
    uint16_t key = reading.pending_command;
    reading.pending_command = 0;
    key_insert(resident, kInsertAtHead, static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8));
    return true;
}

void set_pending_command(Resident& resident, uint8_t command) {
    resident.reading.pending_command = static_cast<uint16_t>(command << 8 | kCommandMarker);
}

bool say_all_holds_mute(Resident& resident) {
    return resident.reading.say_all_idle == 0;
}

void prior_character(Resident& resident) {
    composite(resident, command::kPriorCharacter, command::kCharacterLeft, command::kSayCharacter);
}
void next_character(Resident& resident) {
    composite(resident, command::kNextCharacter, command::kCharacterRight, command::kSayCharacter);
}
void prior_word(Resident& resident) {
    composite(resident, command::kPriorWord, command::kWordLeft, command::kSayWord);
}
void next_word(Resident& resident) {
    composite(resident, command::kNextWord, command::kWordRight, command::kSayWord);
}
void prior_line(Resident& resident) {
    composite(resident, command::kPriorLine, command::kLineUp, command::kSayLine);
}
void next_line(Resident& resident) {
    composite(resident, command::kNextLine, command::kLineDown, command::kSayLine);
}

void say_character_or_phonetic(Resident& resident) {
    resident.text.spell_flag = 0;
    double_press(resident, resident.startup.last_say_character, resident.text.phonetic_flag);
    say_character(resident);
}

void say_character(Resident& resident) {
    resident.text.spell_flag = 0;
    if (menu_reading(resident)) {
        menu_say_hot_letter(resident);
        return;
    }
    if (reading_opening(resident, command::kSayCharacter)) return;
    line_setup(resident, 0);
    speak_one_cell(resident, resident.text.range.text_start + resident.screen.cursor_offset,
                   kChannelSpeechPad, speech_pad_interruptable(resident), true);
}

void say_word_or_spell(Resident& resident) {
    resident.text.phonetic_flag = 0;
    double_press(resident, resident.startup.last_say_word, resident.text.spell_flag);
    say_word(resident);
}

void say_word(Resident& resident) {
    TextState& text = resident.text;
    text.phonetic_flag = 0;
    if (menu_reading(resident)) {
        menu_say_item(resident);
        return;
    }
    if (reading_opening(resident, command::kSayWord)) return;
    text.range.text_stride = kStrideCells;
    line_setup(resident, 0);
    const ScreenModel& screen = resident.screen;
    const uint32_t start = text.range.text_start;
    const uint32_t end = text.range.text_end;
    const uint32_t cell = start + screen.cursor_offset;

    if (resident.settings.general.field_mode) {
        // The field: the run of cells with the cursor cell's attribute.
        uint32_t at = std::min(cell, end);
        uint8_t attribute = attribute_at(resident, at);
        uint32_t first = at;
        while (first > start && attribute_at(resident, first - 2) == attribute) first -= 2;
        uint32_t last = at;
        while (last < end && attribute_at(resident, last + 2) == attribute) last += 2;
        CellCounts counts = classify_cells(resident.machine.memory, first, last);
        if (counts.blanks == counts.cells)
            speak_fixed(resident, kSpaceWord);
        else if (counts.graphics > 0 && counts.graphics + counts.blanks == counts.cells)
            speak_fixed(resident, kGraphicInLine);
        else
            speak_cells(resident, first, last);
        return;
    }

    const int last_character = line_copy_last_character(screen);
    const int p = kLineCopyFirst + screen.cursor_offset;
    if (p > last_character) {
        speak_fixed(resident, kSpaceWord);
        return;
    }
    std::span<const uint8_t> copy = screen.line_copy;
    uint8_t c = copy[static_cast<size_t>(p)];
    if (is_word_blank(c)) {
        if (c == kBlank)
            speak_fixed(resident, kSpaceWord);
        else
            speak_one_cell(resident, cell, kChannelSpeechPad, speech_pad_interruptable(resident),
                           true);
        return;
    }
    int word_start = word_start_scan(copy, p) + 2;
    int word_end = std::min(word_end_scan(copy, p) - 2, last_character);
    set_buffer_range(text.range, copy, static_cast<uint32_t>(word_start),
                     static_cast<uint32_t>(word_end), kStrideCells);
    text.graphic_announce_flag = kFlagOn;
    speak_text(resident, kChannelSpeechPad, speech_pad_interruptable(resident));
    text.graphic_announce_flag = 0;
}

void say_line(Resident& resident) {
    clear_spelling(resident.text);
    if (menu_reading(resident)) {
        menu_say_item_and_help(resident);
        return;
    }
    if (reading_opening(resident, command::kSayLine)) return;
    line_setup(resident, 0);
    const uint32_t start = resident.text.range.text_start;
    const uint32_t end = resident.text.range.text_end;
    if (start == end && resident.machine.memory.read8(start) == kBlank) {
        speak_fixed(resident, kBlankWord);
        return;
    }
    CellCounts counts = classify_cells(resident.machine.memory, start, end);
    if (counts.cells == counts.graphics || counts.cells == counts.graphics + counts.blanks)
        speak_fixed(resident, kGraphicWord);
    else
        speak_cells(resident, start, end);
}

void say_up_to_cursor(Resident& resident) {
    if (command_opening(resident, command::kSayUpToCursor)) return;
    clear_spelling(resident.text);
    line_setup(resident, 0);
    const uint8_t offset = resident.screen.cursor_offset;
    if (offset == 0) {
        speak_fixed(resident, kBlankWord);
        return;
    }
    const uint32_t first = resident.text.range.text_start;
    const uint32_t last = first + offset - 2;
    CellCounts n = classify_cells(resident.machine.memory, first, last);
    if (n.cells != n.blanks && n.cells != n.graphics && n.cells != n.graphics + n.blanks)
        speak_cells(resident, first, last);
    else if (n.cells == n.blanks)
        speak_fixed(resident, kBlankInLine);
    else
        speak_fixed(resident, kGraphicWord);
}

void say_from_cursor(Resident& resident) {
    if (command_opening(resident, command::kSayFromCursor)) return;
    clear_spelling(resident.text);
    line_setup(resident, 0);
    const uint32_t first = resident.text.range.text_start + resident.screen.cursor_offset;
    const uint32_t last = resident.text.range.text_end;
    if (first > last) {
        speak_fixed(resident, kBlankWord);
        return;
    }
    CellCounts n = classify_cells(resident.machine.memory, first, last);
    if (n.graphics == 0 || (n.cells != n.graphics && n.cells != n.graphics + n.blanks)) {
        if (n.cells == n.blanks)
            speak_fixed(resident, kBlankWord);
        else
            speak_cells(resident, first, last);
        return;
    }
    speak_fixed(resident, kGraphicWord);
}

void read_line_one(Resident& resident) {
    read_screen_row(resident, command::kReadLineOne, kTopScreenRow);
}

void read_line_twenty_five(Resident& resident) {
    read_screen_row(resident, command::kReadLineTwentyFive, kBottomScreenRow);
}

void say_all(Resident& resident) {
    if (menu_reading(resident)) {
        next_line(resident);
        return;
    }
    if (help_mode_opening(resident, command::kSayAll)) return;
    ReadingState& reading = resident.reading;
    GeneralSettings& general = resident.settings.general;
    if (reading.say_all_idle) {
        reading.say_all_saved_interruptable = general.interruptable_speech_pad.get();
        reading.say_all_idle = 0;
        reading.say_all_tone = 1;
        // So that the keys of the starting chord do not stop the reading.
        resident.keyboard.last_make_code = kSayAllKeys[0];
    }
    // Lines follow each other without cutting one another off.
    general.interruptable_speech_pad.set(0);

    if (reading.move_failed)
        ++reading.say_all_failures;
    else
        reading.say_all_failures = 0;
    const uint8_t key = resident.keyboard.last_make_code;
    bool key_pressed =
        std::find(std::begin(kSayAllKeys), std::end(kSayAllKeys), key) == std::end(kSayAllKeys);
    if (reading.say_all_failures == kSayAllFailuresToStop || key_pressed) {
        bool stopped_by_key = !reading.move_failed;
        stop_say_all(resident);
        if (stopped_by_key) end_beep(resident);
        resident.synth.speech_on = kFlagOn;
        return;
    }

    if (resident.synth.speech_on)
        say_line(resident);
    else
        click_say_all_line(resident);

    if (yaro_is_active(resident)) {
        if (yaro_row(resident) >= resident.screen.window_bottom) {
            stop_say_all(resident);
            end_beep(resident);
            return;
        }
        delay_ticks(resident, 1);
        line_down(resident);
    } else {
        pc_cursor_read(resident, 0);
        route_start(resident, kRouteVertical, resident.screen.pc_row + 1, resident.screen.pc_col);
    }
    set_pending_command(resident, command::kSayAll);
}

void line_up(Resident& resident) {
    clear_spelling(resident.text);
    clear_wraps(resident.reading);
    if (menu_reading(resident)) {
        key_for_application(resident, kUp);
        return;
    }
    pc_cursor_read(resident, 0);
    if (yaro_is_active(resident)) {
        if (yaro_row(resident) > resident.screen.window_top)
            yaro_move(resident, yaro_row(resident) - 1, yaro_col(resident));
        else
            limit_beep(resident);
    } else {
        pc_move(resident, kUp, kRouteVertical, resident.screen.pc_row - 1, resident.screen.pc_col);
    }
    continue_at_once(resident);
}

void line_down(Resident& resident) {
    clear_spelling(resident.text);
    clear_wraps(resident.reading);
    if (menu_reading(resident)) {
        key_for_application(resident, kDown);
        return;
    }
    pc_cursor_read(resident, 0);
    if (yaro_is_active(resident)) {
        if (yaro_row(resident) < resident.screen.window_bottom)
            yaro_move(resident, yaro_row(resident) + 1, yaro_col(resident));
        else if (resident.reading.say_all_failures == 0)
            resident.reading.move_failed = kFlagOn;
        else
            limit_beep(resident);
    } else {
        pc_move(resident, kDown, kRouteVertical, resident.screen.pc_row + 1, resident.screen.pc_col);
    }
    continue_at_once(resident);
}

void character_left(Resident& resident) {
    if (menu_reading(resident)) {
        key_for_application(resident, kLeft);
        return;
    }
    // The phonetic flag stays: after a double press every character reached
    // this way is spoken phonetically.
    resident.text.spell_flag = 0;
    pc_cursor_read(resident, 0);
    ReadingState& reading = resident.reading;
    const ScreenModel& screen = resident.screen;
    reading.next_wrap = 0;
    if (yaro_is_active(resident)) {
        if (yaro_col(resident) > screen.window_left) {
            yaro_move(resident, yaro_row(resident), yaro_col(resident) - 1);
        } else if (!reading.prior_wrap) {
            reading.prior_wrap = kFlagOn;
            edge_beep(resident);
        } else if (yaro_row(resident) <= screen.window_top) {
            speak_fixed(resident, kTopWord);
        } else {
            yaro_move(resident, yaro_row(resident) - 1, screen.window_right);
            reading.prior_wrap = 0;
        }
    } else {
        pc_move(resident, kLeft, kRouteGrid, screen.pc_row, screen.pc_col - 1);
    }
    continue_at_once(resident);
}

void character_right(Resident& resident) {
    if (menu_reading(resident)) {
        key_for_application(resident, kRight);
        return;
    }
    resident.text.spell_flag = 0;
    pc_cursor_read(resident, 0);
    ReadingState& reading = resident.reading;
    const ScreenModel& screen = resident.screen;
    reading.prior_wrap = 0;
    if (yaro_is_active(resident)) {
        if (yaro_col(resident) < screen.window_right) {
            yaro_move(resident, yaro_row(resident), yaro_col(resident) + 1);
        } else if (!reading.next_wrap) {
            reading.next_wrap = kFlagOn;
            edge_beep(resident);
        } else if (yaro_row(resident) >= screen.window_bottom) {
            speak_fixed(resident, kBottomWord);
        } else {
            yaro_move(resident, yaro_row(resident) + 1, screen.window_left);
            reading.next_wrap = 0;
        }
    } else {
        pc_move(resident, kRight, kRouteGrid, screen.pc_row, screen.pc_col + 1);
    }
    continue_at_once(resident);
}

void word_right(Resident& resident) {
    if (menu_reading(resident)) {
        key_for_application(resident, kCtrlRight);
        return;
    }
    // The spell flag stays: after a double press of say word every word
    // reached this way is spelled.
    resident.text.phonetic_flag = 0;
    ReadingState& reading = resident.reading;
    const bool fields = resident.settings.general.field_mode != 0;
    if (reading.next_wrap && fields) {
        // Fields do not wrap.
        low_tick(resident);
        return;
    }
    line_setup(resident, 0);
    reading.prior_wrap = 0;
    const ScreenModel& screen = resident.screen;
    const ScreenPosition at = active_position(resident);
    const bool yaro = yaro_is_active(resident);

    if (reading.next_wrap) {
        if (yaro) {
            if (at.row >= screen.window_bottom) {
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
    if (fields) {
        q = std::min<uint32_t>(start + screen.cursor_offset, end);
        const uint8_t attribute = attribute_at(resident, q);
        while (q < end && attribute_at(resident, q) == attribute) q += 2;
    } else {
        std::span<const uint8_t> copy = screen.line_copy;
        const int last_character = line_copy_last_character(screen);
        int p = word_end_scan(copy, cursor_index(screen));
        while (p < last_character && is_word_blank(copy[static_cast<size_t>(p)])) p += 2;
        p = std::min(p, last_character);
        q = start + static_cast<uint32_t>(p - kLineCopyFirst);
    }
    if (q >= end) {
        reading.next_wrap = kFlagOn;
        edge_beep(resident);
    }
    const int column =
        std::min<int>(screen.window_left, kLastColumn) + static_cast<int>((q - start) / 2);
    cursor_move(resident, yaro, kCtrlRight, kRouteGrid, at.row, column);
    continue_at_once(resident);
}

void word_left(Resident& resident) {
    if (menu_reading(resident)) {
        key_for_application(resident, kCtrlLeft);
        return;
    }
    resident.text.phonetic_flag = 0;
    ReadingState& reading = resident.reading;
    const bool fields = resident.settings.general.field_mode != 0;
    if (reading.prior_wrap && fields) {
        low_tick(resident);
        return;
    }
    line_setup(resident, 0);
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
            reading.prior_wrap = 0;
            yaro_move(resident, at.row - 1, screen.window_right);
            line_setup(resident, 0);
            yaro_move(resident, at.row - 1, last_word_start(resident));
        } else if (route_by_keys(resident)) {
            key_for_application(resident, kCtrlLeft);
            reading.prior_wrap = 0;
        } else {
            reading.prior_wrap = 0;
            int column = left;
            // The line above the top row is not on the screen; the route
            // goes towards its start and ends when the application scrolls.
            if (at.row > 0) {
                LeWord& slot = screen.video_state.cursor[at.page];
                const uint16_t kept = slot.get();
                slot.set(static_cast<uint16_t>((at.row - 1) << 8 | at.column));
                line_setup(resident, 1);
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
    if (fields) {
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
        int p = word_start_scan(copy, cursor_index(screen));
        while (p >= kLineCopyFirst && is_word_blank(copy[static_cast<size_t>(p)])) p -= 2;
        if (p >= kLineCopyFirst) p = word_start_scan(copy, p);
        column = line_copy_column(screen, p + 2);
    }
    if (column == left) {
        reading.prior_wrap = kFlagOn;
        edge_beep(resident);
    }
    cursor_move(resident, yaro, kCtrlLeft, kRouteRow, at.row, column);
    continue_at_once(resident);
}

void start_of_line(Resident& resident) {
    if (help_mode_opening(resident, command::kStartOfLine)) return;
    clear_wraps(resident.reading);
    if (yaro_is_active(resident)) {
        command_label(resident, command::kStartOfLine);
        yaro_move(resident, yaro_row(resident), resident.screen.window_left);
    } else {
        key_for_application(resident, kHome);
    }
    continue_at_once(resident);
}

void end_of_line(Resident& resident) {
    if (help_mode_opening(resident, command::kEndOfLine)) return;
    clear_wraps(resident.reading);
    if (yaro_is_active(resident)) {
        command_label(resident, command::kEndOfLine);
        take_hw_cursor(resident);
        line_setup(resident, 0);
        const TextRange& range = resident.text.range;
        const int left = std::min<int>(resident.screen.window_left, kLastColumn);
        yaro_move(resident, yaro_row(resident),
                  left + static_cast<int>((range.text_end - range.text_start) / 2));
    } else {
        key_for_application(resident, kEnd);
    }
    continue_at_once(resident);
}

void page_up(Resident& resident) {
    if (help_mode_opening(resident, command::kPageUp)) return;
    clear_wraps(resident.reading);
    if (yaro_is_active(resident)) {
        command_label(resident, command::kPageUp);
        yaro_move(resident, resident.screen.window_top, yaro_col(resident));
    } else {
        key_for_application(resident, kPgUp);
    }
    continue_at_once(resident);
}

void page_down(Resident& resident) {
    if (help_mode_opening(resident, command::kPageDown)) return;
    clear_wraps(resident.reading);
    if (yaro_is_active(resident)) {
        command_label(resident, command::kPageDown);
        yaro_move(resident, resident.screen.window_bottom, yaro_col(resident));
    } else {
        key_for_application(resident, kPgDn);
    }
    continue_at_once(resident);
}

void backspace_key(Resident& resident) {
    if (command_opening(resident, command::kBackspace)) return;
    // The application's cursor is kept as when the YARO cursor takes the
    // hardware cursor; the hardware cursor itself stays where it is.
    take_hw_cursor(resident);
    clear_spelling(resident.text);
    pc_cursor_read(resident, 0);
    const ScreenModel& screen = resident.screen;
    const ScreenPosition at = active_position(resident);
    // At the top left there is no cell to the left on the page.
    if (screen.pc_row != 0 || screen.pc_col != 0) {
        uint32_t cell = page_cell(resident, at.page, screen.pc_row, screen.pc_col) - 2;
        speak_one_cell(resident, cell, kChannelKeyboard, keyboard_interruptable(resident), false);
    }
    key_for_application(resident, kBackspace);
}

void delete_key(Resident& resident) {
    if (command_opening(resident, command::kDelete)) return;
    // The application gets Delete first; say character then reads the
    // character that moved under the cursor.
    key_insert(resident, kInsertAtHead, kCommandMarker, command::kSayCharacter);
    key_for_application(resident, kDelete);
}

}  // namespace controller
