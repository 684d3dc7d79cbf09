/*
 * Speaks the character, word, line or part of a line at the active cursor, or a fixed screen row,
 * on the speech pad channel. The cursor commands have line_setup put the cursor's line in
 * text.range and its byte offset in cursor_offset, then look at the cells to choose between
 * speaking them and a fixed word. The moving commands do no reading themselves: they queue a
 * movement key and leave a reading in pending_command, which pending_command_pump later feeds back
 * as a command key. Addresses advance by two per cell, and the last address of a range is
 * included.
 */
#include "controller/review/reading.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "controller/commands/command_numbers.h"
#include "controller/commands/command_opening.h"
#include "controller/review/review_part.h"
#include "controller/machine/key_buffer.h"
#include "controller/machine/ticks.h"
#include "controller/review/menu_hand_over.h"
#include "controller/review/reading_steps.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/review/word_class.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/char_class.h"
#include "controller/text/speak_text.h"

namespace controller {

namespace {

constexpr std::string_view kBlankWord = "blank";

constexpr std::string_view kBlankInLine = " blank ";

constexpr std::string_view kGraphicWord = "graphic";

constexpr std::string_view kGraphicInLine = " graphic ";

constexpr std::string_view kSpaceWord = " space ";

constexpr uint8_t kBlank = ' ';

// Inclusive: a press exactly 18 ticks after the slow one still counts as quick.
constexpr uint16_t kQuickPressTicks = 18;

constexpr int kTopScreenRow = 0;

constexpr int kBottomScreenRow = 24;

// The opening of the reading commands whose help-mode name goes on the
// speech pad channel.
bool reading_opening(ReviewPart& resident, uint8_t number) {
    // True tells the caller to stop, since help mode names the command and reads nothing.
    if (resident.modes.help_mode_flag) {
        speak_command_name(resident, number, kChannelSpeechPad,
                           speech_pad_interruptable(resident.settings));
        return true;
    }
    command_label(resident, number);
    return false;
}

// Screen cells from `first` to `last`, on the speech pad.
void speak_cells(ReviewPart& resident, uint32_t first, uint32_t last) {
    set_memory_range(resident.text.range, resident.machine.memory, first, last, kStrideCells);
    speak_text(resident, kChannelSpeechPad, speech_pad_interruptable(resident.settings));
}

// A quick second press is within 18 ticks of the last slow one; each quick
// press toggles the double-press flag, a slow one clears it.
void double_press(ReviewPart& resident, uint32_t& press_time, uint8_t& flag) {
    uint16_t now = tick_word(resident);
    // The difference is cut to 16 bits so that it survives the tick word wrapping: presses at
    // 0xFFFA and 0x0004 are 10 ticks apart. A quick press leaves press_time alone, so a third
    // press is still measured from the slow one.
    if (static_cast<uint16_t>(now - static_cast<uint16_t>(press_time)) > kQuickPressTicks) {
        flag = 0;
        press_time = now;
        return;
    }
    flag = flag ? 0 : kFlagOn;
}

// The movement goes ahead of keys already waiting, while the reading is held back: spoken at once,
// it would describe the place the cursor is leaving.
void composite(ReviewPart& resident, uint8_t number, uint8_t movement, uint8_t reading) {
    if (command_opening(resident, number)) return;
    key_insert(resident, kInsertAtHead, kCommandMarker, movement);
    set_pending_command(resident, reading);
}

// Read line one and twenty five: a row of page 0, whatever page is shown
// and whatever the window; controls and graphics at the end are dropped too,
// the code page's letters kept.
void read_screen_row(ReviewPart& resident, uint8_t number, int row) {
    if (reading_opening(resident, number)) return;
    video_refresh(resident);
    const VideoState& state = resident.screen.video_state;
    const pc::Memory& memory = resident.machine.memory;
    const int columns = screen_columns(state);
    // Two bytes per cell: row 24 of an 80-column screen starts 3840 bytes into the segment.
    uint32_t start = pc::linear(video_segment(state), 0) + static_cast<uint32_t>(row * columns * 2);
    int last = columns - 1;
    auto unreadable = [&](int cell) {
        uint8_t c = memory.read8(start + static_cast<uint32_t>(cell) * 2);
        return c <= ' ' || (c > '~' && !is_letter(c));
    };
    while (last >= 0 && unreadable(last)) --last;
    // Stepping one cell on tells a row readable only in its first cell (0 becomes 1) from an empty
    // one (-1 becomes 0), which is spoken as blank. Text in columns 0 to 4 is thus spoken as cells
    // 0 to 5; a row readable to its edge has no further cell to add.
    if (last != columns - 1) ++last;
    if (last > 0)
        speak_cells(resident, start, start + static_cast<uint32_t>(last) * 2);
    else
        speak_fixed(resident, kBlankWord);
}

}  // namespace

// A false return leaves the pending command in place, so a later call can try again.
bool pending_command_pump(ReviewPart& resident) {
    ReadingState& reading = resident.reading;
    if (reading.pending_command == 0 || resident.route.route_active || key_waiting(resident))
        return false;
    uint16_t key = reading.pending_command;
    // Emptied before the insertion, so that one request yields one key.
    reading.pending_command = 0;
    key_insert(resident, kInsertAtHead, static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8));
    return true;
}

// There is a single slot, and a new reading replaces one still waiting. The number is the high
// byte: 0x26 is stored as 0x26FF, which the pump splits into character 0xFF and scan code 0x26.
void set_pending_command(ReviewPart& resident, uint8_t command) {
    resident.reading.pending_command = static_cast<uint16_t>(command << 8 | kCommandMarker);
}

// The reading queued is the plain say character, not the double-press one, so stepping quickly
// along a line does not toggle phonetics.
void prior_character(ReviewPart& resident) {
    composite(resident, command::kPriorCharacter, command::kCharacterLeft, command::kSayCharacter);
}

void next_character(ReviewPart& resident) {
    composite(resident, command::kNextCharacter, command::kCharacterRight, command::kSayCharacter);
}

void prior_word(ReviewPart& resident) {
    composite(resident, command::kPriorWord, command::kWordLeft, command::kSayWord);
}

void next_word(ReviewPart& resident) {
    composite(resident, command::kNextWord, command::kWordRight, command::kSayWord);
}

void prior_line(ReviewPart& resident) {
    composite(resident, command::kPriorLine, command::kLineUp, command::kSayLine);
}

void next_line(ReviewPart& resident) {
    composite(resident, command::kNextLine, command::kLineDown, command::kSayLine);
}

void say_character_or_phonetic(ReviewPart& resident) {
    resident.text.spell_flag = 0;
    // say_character leaves phonetic_flag as it finds it, so the choice made here reaches the
    // speech. The press is timed even when the menu or help mode then takes over.
    double_press(resident, resident.reading.last_say_character, resident.text.phonetic_flag);
    say_character(resident);
}

void say_character(ReviewPart& resident) {
    resident.text.spell_flag = 0;
    if (menu_reading(resident)) {
        menu_read(resident, MenuReading::kHotLetter);
        return;
    }
    if (reading_opening(resident, command::kSayCharacter)) return;
    line_setup(resident);
    speak_one_cell(resident, resident.text.range.text_start + resident.screen.cursor_offset,
                   kChannelSpeechPad, speech_pad_interruptable(resident.settings), true);
}

void say_word_or_spell(ReviewPart& resident) {
    resident.text.phonetic_flag = 0;
    // The mirror of the character case: say_word clears the phonetic flag but keeps spell_flag.
    double_press(resident, resident.reading.last_say_word, resident.text.spell_flag);
    say_word(resident);
}

void say_word(ReviewPart& resident) {
    TextState& text = resident.text;
    text.phonetic_flag = 0;
    if (menu_reading(resident)) {
        menu_read(resident, MenuReading::kItem);
        return;
    }
    if (reading_opening(resident, command::kSayWord)) return;
    text.range.text_stride = kStrideCells;
    line_setup(resident);
    const ScreenModel& screen = resident.screen;
    // Copied now because the speaking calls below replace text.range.
    const uint32_t start = text.range.text_start;
    const uint32_t end = text.range.text_end;
    const uint32_t cell = start + screen.cursor_offset;

    if (resident.settings.general.field_mode) {
        // The field: the run of cells with the cursor cell's attribute.
        uint32_t at = std::min(cell, end);
        // A cursor beyond the line's last cell has been pulled back to it, so both scans stay
        // inside the line. With attributes 07 07 1F 1F 1F 07 and the cursor on the fourth cell,
        // the field is the third to fifth cells.
        uint8_t attribute = attribute_at(resident, at);
        uint32_t first = at;
        while (first > start && attribute_at(resident, first - 2) == attribute) first -= 2;
        uint32_t last = at;
        while (last < end && attribute_at(resident, last + 2) == attribute) last += 2;
        CellCounts counts = classify_cells(resident.machine.memory, first, last);
        // One cell that is neither blank nor graphic is enough to have the whole field read: 6
        // cells with 4 graphics and 1 blank are spoken, with 2 blanks they are just called
        // graphic.
        if (counts.blanks == counts.cells)
            speak_fixed(resident, kSpaceWord);
        else if (counts.graphics > 0 && counts.graphics + counts.blanks == counts.cells)
            speak_fixed(resident, kGraphicInLine);
        else
            speak_cells(resident, first, last);
        return;
    }

    const int last_character = line_copy_last_character(screen);
    // The copy keeps the two-byte step of the screen, so the byte offset serves as an index once
    // shifted by kLineCopyFirst.
    const int p = kLineCopyFirst + screen.cursor_offset;
    if (p > last_character) {
        speak_fixed(resident, kSpaceWord);
        return;
    }
    std::span<const uint8_t> copy = screen.line_copy;
    uint8_t c = copy[static_cast<size_t>(p)];
    // The cursor is between words: a space is named, another separator is spoken by itself.
    if (is_word_blank(c)) {
        if (c == kBlank)
            speak_fixed(resident, kSpaceWord);
        else
            speak_one_cell(resident, cell, kChannelSpeechPad,
                           speech_pad_interruptable(resident.settings), true);
        return;
    }
    // The scans stop on the cells outside the word, hence the step of one cell back inwards: stops
    // at 10 and 20 give 12 to 18, four cells. The end is also held to the line's last character.
    int word_start = word_start_scan(copy, p) + 2;
    int word_end = std::min(word_end_scan(copy, p) - 2, last_character);
    set_buffer_range(text.range, copy, static_cast<uint32_t>(word_start),
                     static_cast<uint32_t>(word_end), kStrideCells);
    // Raised for this one call, so that other speech is not affected.
    text.graphic_announce_flag = kFlagOn;
    speak_text(resident, kChannelSpeechPad, speech_pad_interruptable(resident.settings));
    text.graphic_announce_flag = 0;
}

void say_line(ReviewPart& resident) {
    clear_spelling(resident.text);
    if (menu_reading(resident)) {
        menu_read(resident, MenuReading::kItemAndHelp);
        return;
    }
    if (reading_opening(resident, command::kSayLine)) return;
    line_setup(resident);
    const uint32_t start = resident.text.range.text_start;
    const uint32_t end = resident.text.range.text_end;
    // Must come before the count below, where a lone blank would also satisfy the graphics test.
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

void say_up_to_cursor(ReviewPart& resident) {
    if (command_opening(resident, command::kSayUpToCursor)) return;
    clear_spelling(resident.text);
    line_setup(resident);
    const uint8_t offset = resident.screen.cursor_offset;
    // With nothing before the cursor, the end computed below would fall ahead of the start.
    if (offset == 0) {
        speak_fixed(resident, kBlankWord);
        return;
    }
    const uint32_t first = resident.text.range.text_start;
    // The cursor's own cell is left out: offset 10 is column 5, and columns 0 to 4 are read.
    const uint32_t last = first + offset - 2;
    CellCounts n = classify_cells(resident.machine.memory, first, last);
    if (n.cells != n.blanks && n.cells != n.graphics && n.cells != n.graphics + n.blanks)
        speak_cells(resident, first, last);
    else if (n.cells == n.blanks)
        speak_fixed(resident, kBlankInLine);
    else
        speak_fixed(resident, kGraphicWord);
}

void say_from_cursor(ReviewPart& resident) {
    if (command_opening(resident, command::kSayFromCursor)) return;
    clear_spelling(resident.text);
    line_setup(resident);
    const uint32_t first = resident.text.range.text_start + resident.screen.cursor_offset;
    const uint32_t last = resident.text.range.text_end;
    // The cursor stands beyond the line's last cell.
    if (first > last) {
        speak_fixed(resident, kBlankWord);
        return;
    }
    CellCounts n = classify_cells(resident.machine.memory, first, last);
    // The test for no graphics lets an all-blank stretch in, which would otherwise match the sum
    // of graphics and blanks and be called graphic.
    if (n.graphics == 0 || (n.cells != n.graphics && n.cells != n.graphics + n.blanks)) {
        if (n.cells == n.blanks)
            speak_fixed(resident, kBlankWord);
        else
            speak_cells(resident, first, last);
        return;
    }
    speak_fixed(resident, kGraphicWord);
}

void read_line_one(ReviewPart& resident) {
    read_screen_row(resident, command::kReadLineOne, kTopScreenRow);
}

void read_line_twenty_five(ReviewPart& resident) {
    read_screen_row(resident, command::kReadLineTwentyFive, kBottomScreenRow);
}

}  // namespace controller
