/*
 * Edits text and numeric settings on the item line of the menu box, one key at a time. input_field
 * lays out or reuses that line, lets a Field follow the cursor, and gathers characters in the
 * result buffer held in resident.menus, so the next field overwrites the previous answer.
 * value_adjuster instead moves a highlight along a scale of numbers, calls apply as it goes, and
 * hands typed digits or letters to typed_entry. Both go on working while the box is hidden,
 * leaving out their direct screen writes, and take an empty answer from menu_read_key as a cue to
 * redraw, not as a key.
 */
#include "controller/menus/fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controller/menus/menus_part.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/spoken_menus.h"
#include "controller/review/screen_model.h"
#include "pc/scan_codes.h"

namespace controller {

namespace {

namespace scan_code = pc::scan_code;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kDelete = 127;
constexpr uint8_t kExtended = 0;

// The adjuster's typed entry goes into these two cells of the item line.
constexpr int kEntryColumn = 73;
constexpr int kEntryCells = 2;

bool accepts(FieldKind kind, uint8_t character) {
    switch (kind) {
        case FieldKind::kPrintable:
            return character >= 32 && character <= 126;
        case FieldKind::kDigits:
            return character >= '0' && character <= '9';
        default:
            return true;
    }
}

bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
bool is_letter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where the field is on the screen, and what it has taken so far.
class Field {
public:
    Field(MenusPart& resident, int first_column, int max_length)
        : resident_(resident), first_column_(first_column), max_length_(max_length),
          column_(first_column) {}

    int count() const { return count_; }
    int column() const { return column_; }
    void show_cursor() {
        if (menus_visible(resident_)) hw_cursor_show(resident_, kMenuItemRow, column_);
    }
    void blank_all() {
        if (!menus_visible(resident_)) return;
        for (int i = 0; i < max_length_; ++i)
            menu_put_char(resident_, kMenuItemRow, first_column_ + i, ' ');
    }
    // The column and count advance even when the box is hidden, so typing goes on unseen and the
    // cursor is right when the box returns. The caller stores the character at index count()
    // first, because the count changes here.
    void add(uint8_t character) {
        if (menus_visible(resident_)) menu_put_char(resident_, kMenuItemRow, column_, character);
        ++column_;
        ++count_;
        show_cursor();
    }
    // Needs count() > 0, which input_field checks. field_erase_left works on its own copy of the
    // column, so the member is stepped back separately.
    void erase() {
        field_erase_left(resident_, 1, kMenuItemRow, column_);
        --column_;
        --count_;
    }

private:
    MenusPart& resident_;
    int first_column_;
    int max_length_;
    int column_;
    int count_ = 0;
};

// The result buffer as a one-character code.
uint8_t* code_result(uint8_t* result, uint8_t code) {
    result[0] = code;
    result[1] = 0;
    return result;
}

}  // namespace

void field_erase_left(MenusPart& resident, int count, int row, int column) {
    if (!menus_visible(resident)) return;
    for (int i = 0; i < count; ++i) {
        --column;
        hw_cursor_show(resident, row, column);
        menu_put_char(resident, row, column, ' ');
    }
}

// Keys edit the result buffer and the screen side by side until one of them ends the field. The
// pointer returned is to the shared buffer, so a caller must read or copy the text before asking
// for another field.
uint8_t* input_field(MenusPart& resident, int start, const char* prompt, const char* default_text,
                     const char* help, int max_length, FieldKind kind) {
    MenuState& menus = resident.menus;
    MenuFrame& frame = menus.frame;
    frame.hot_letter = kNoHotLetter;
    const int prompt_length = prompt != nullptr ? static_cast<int>(std::strlen(prompt)) : 0;
    // Leaves one byte of the result buffer for the closing zero.
    max_length = std::clamp(max_length, 0, kFieldResultSize - 1);
    int first_column = 0;
    if (prompt != nullptr) {
        // The prompt, the field and one blank after it must fit the item line.
        max_length = std::min(max_length, kItemLineSize - 1 - prompt_length);
        char* line = menus.field_line.data();
        std::memset(line, ' ', menus.field_line.size());
        std::memcpy(line, prompt, static_cast<size_t>(prompt_length));
        // The limit above keeps this index at or below kItemLineSize.
        line[prompt_length + max_length + 1] = '\0';
        if (default_text != nullptr) {
            size_t length = std::min(std::strlen(default_text), static_cast<size_t>(max_length));
            std::memcpy(line + prompt_length, default_text, length);
        }
        frame.item_line = line;
        frame.position = static_cast<uint8_t>(start);
        frame.length = static_cast<uint8_t>(prompt_length + max_length);
        // Screen columns run two ahead of indexes in the line. The 20-character prompt "Enter
        // frame number: " with start 1 puts the field at index 20 and so at column 22.
        first_column = start + prompt_length + 1;
    } else {
        // Here the field is the tail of the selected item, so the caller must have set position
        // and length. An item at position 1 with length 11 and a two-character field gives 1 + 11
        // - 2 + 1 = column 11.
        first_column = frame.position + frame.length - max_length + 1;
    }
    frame.help_line = help;

    Field field(resident, first_column, max_length);
    auto show = [&] {
        menu_redraw(resident, kRedrawItems | kRedrawHelp);
        menu_highlight(resident, true);
        field.show_cursor();
    };
    show();
    spoken_field_entered(resident, prompt, default_text);
    uint8_t* result = menus.field_result.data();
    std::memset(result, 0, menus.field_result.size());

    // Ends the field with its text. With nothing typed, the default stands in for it, also when
    // characters were typed and then all erased; without a default the result is the kFieldEmpty
    // code. The highlight is removed only for a prompted field, so a caller that selected its own
    // item must remove it itself.
    auto finish = [&](bool entered) {
        if (prompt != nullptr) menu_highlight(resident, false);
        if (entered && field.count() == 0) {
            if (default_text != nullptr) {
                size_t length = std::min(std::strlen(default_text),
                                         static_cast<size_t>(kFieldResultSize - 1));
                std::memcpy(result, default_text, length);
                result[length] = 0;
            } else {
                code_result(result, kFieldEmpty);
            }
            return result;
        }
        result[field.count()] = 0;
        return result;
    };
    // Ends the field with a code in place of text; whatever was typed is overwritten.
    auto finish_with = [&](uint8_t code) {
        if (prompt != nullptr) menu_highlight(resident, false);
        return code_result(result, code);
    };

    bool default_wiped = false;
    for (;;) {
        const std::optional<MenuKey> key = menu_read_key(resident);
        if (!key) {
            // The box was hidden: what was typed goes back into the line, in
            // place of the default that the first typed key wiped.
            if (prompt != nullptr && default_wiped) {
                char* cells = menus.field_line.data() + prompt_length;
                // Typed characters went to the screen and the result buffer but not to this line,
                // from which the redraw takes its text. Without this the old default would
                // reappear over the user's input. A field without a prompt leaves the caller's
                // line as it is.
                std::memset(cells, ' ', static_cast<size_t>(max_length));
                std::memcpy(cells, result, static_cast<size_t>(field.count()));
            }
            show();
            continue;
        }
        const uint8_t character = key->character;
        const uint8_t scan = key->scan;
        // The control keys are tested before accepts(), so even a kAny field cannot take Esc,
        // Enter or Backspace as text.
        if (character == kEscape) return finish_with(kFieldCancel);
        if (character == kEnter) return finish(true);
        if (character == kBackspace || character == kDelete ||
            (character == kExtended &&
             (scan == scan_code::kDelete || scan == scan_code::kCtrlDelete))) {
            if (field.count() > 0) {
                field.erase();
                result[field.count()] = 0;
            } else {
                menu_beep(resident);
            }
            continue;
        }
        if (character == kExtended) {
            switch (scan) {
                case scan_code::kLeft:
                case scan_code::kCtrlLeft:
                    return finish_with(kFieldPrevious);
                case scan_code::kAltEsc:
                case scan_code::kAltX:
                    return finish_with(kFieldLeaveAll);
                case scan_code::kUp:
                case scan_code::kCtrlUp:
                    return finish_with(kFieldBack);
                case scan_code::kRight:
                case scan_code::kCtrlRight:
                    // Right confirms what was typed, as Enter does, but on an empty field it
                    // reports a move to the next one and does not take the default. Left and Up
                    // discard typed text.
                    if (field.count() > 0) return finish(true);
                    return finish_with(kFieldNext);
                case scan_code::kDown:
                case scan_code::kCtrlDown:
                    return finish(true);
                default:
                    menu_beep(resident);
                    continue;
            }
        }
        // A field of length 0 refuses all ordinary characters here and can end only by Enter, Esc
        // or an arrow or Alt key; the Accept item of the frame form relies on that.
        if (field.count() == max_length || !accepts(kind, character)) {
            menu_beep(resident);
            continue;
        }
        if (kind == FieldKind::kSingleKey) return finish_with(character);
        // The default stays visible until the first accepted character, then the whole field is
        // blanked so that no tail of a longer default is left behind the new text.
        if (field.count() == 0) {
            field.blank_all();
            default_wiped = true;
        }
        result[field.count()] = character;
        field.add(character);
    }
}

// Does not check for digits, so the caller must pass digits only. Five digits can exceed 16 bits
// and wrap: 70000 gives 4464. The limit of five also means that a five-digit text needs no closing
// zero.
uint16_t parse_number(const uint8_t* text) {
    uint16_t value = 0;
    for (int i = 0; i < 5 && text[i] != 0; ++i)
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    return value;
}

namespace {

struct ScaleMark {
    uint8_t position;
    uint8_t length;
};

// Matches the spacing of build_scale, where a number is followed by two blanks: one-digit entries
// take 3 places and two-digit ones 4. So 9 starts at 25, 10 at 28 and 11 at 32. The second formula
// holds for two-digit values only, and a change of spacing must be made in both functions.
ScaleMark scale_mark(int value) {
    if (value < 10) return {static_cast<uint8_t>(3 * value - 2), 1};
    return {static_cast<uint8_t>(4 * value - 12), 2};
}

void build_scale(char* line, size_t size, int maximum) {
    size_t at = 0;
    line[0] = '\0';
    // snprintf returns the length it wanted, not what fitted, so at can pass size; the test of at
    // then stops the loop before size - at would wrap. The text is cut but still terminated.
    for (int value = 1; value <= maximum && at < size; ++value)
        at += static_cast<size_t>(std::snprintf(line + at, size - at, "%d  ", value));
}

enum class Entry { kTaken, kKept, kLeaveAll };

// A typed entry that began with `first`: Enter takes it, Esc keeps the
// value, Alt-X leaves all menus.
Entry typed_entry(MenusPart& resident, uint8_t first, int& value) {
    uint8_t typed[kEntryCells + 1] = {first, 0, 0};
    int count = 1;
    int column = kEntryColumn;
    auto show = [&](uint8_t character) {
        if (menus_visible(resident)) {
            menu_put_char(resident, kMenuItemRow, column, character);
            hw_cursor_show(resident, kMenuItemRow, column + 1);
        }
        ++column;
    };
    show(first);
    for (;;) {
        const std::optional<MenuKey> key = menu_read_key(resident);
        if (!key) continue;
        const uint8_t character = key->character;
        const uint8_t scan = key->scan;
        if (is_digit(character)) {
            if (count < kEntryCells) {
                typed[count++] = character;
                show(character);
            } else {
                menu_beep(resident);
            }
        } else if (character == kBackspace || character == kDelete) {
            if (count > 0) {
                // This helper does not change the caller's column, so the next line must.
                field_erase_left(resident, 1, kMenuItemRow, column);
                --column;
                typed[--count] = 0;
            } else {
                menu_beep(resident);
            }
        } else if (character == kEnter) {
            int number = 0;
            for (int i = 0; i < count && is_digit(typed[i]); ++i)
                number = number * 10 + typed[i] - '0';
            value = number;
            return Entry::kTaken;
        } else if (character == kEscape) {
            return Entry::kKept;
        } else if (character == kExtended && scan == scan_code::kAltX) {
            return Entry::kLeaveAll;
        } else {
            menu_beep(resident);
        }
    }
}

}  // namespace

// Each pass speaks a changed value, marks it on the scale, waits for a key and acts on it. Since
// apply runs on each move, leaving with Enter or Esc needs no further call, and Esc does not bring
// the starting value back.
MenuOutcome value_adjuster(MenusPart& resident, int maximum, int value, AdjusterApply apply) {
    MenuState& menus = resident.menus;
    MenuFrame& frame = menus.frame;
    build_scale(menus.scale_line.data(), menus.scale_line.size(), maximum);
    frame.item_line = menus.scale_line.data();
    frame.help_line = kAdjusterHelp;
    frame.hot_letter = kNoHotLetter;
    menu_redraw(resident, kRedrawAll);
    bool leave_all = false;
    // The value last spoken: -1 before the first pass, 0 to say it again.
    int said = -1;
    for (;;) {
        if (value != said) spoken_value(resident, value, said < 0);
        said = value;
        // The starting value comes from the caller unchecked, so the mark is clamped even though
        // later passes already have value in range.
        const ScaleMark mark = scale_mark(std::clamp(value, 1, maximum));
        frame.position = mark.position;
        frame.length = mark.length;
        std::optional<MenuKey> key;
        do {
            if (menus_visible(resident) && !menus.box_drawn) menu_redraw(resident, kRedrawAll);
            menu_highlight(resident, true);
            if (menus_visible(resident)) {
                // Clears what an earlier typed entry left in its two cells.
                for (int i = 0; i < kEntryCells; ++i)
                    menu_put_char(resident, kMenuItemRow, kEntryColumn + i, ' ');
                hw_cursor_show(resident, kMenuItemRow, kEntryColumn);
            }
            key = menu_read_key(resident);
        } while (!key);
        const uint8_t character = key->character;
        const uint8_t scan = key->scan;

        bool stay = true;
        if (is_digit(character) || is_letter(character)) {
            switch (typed_entry(resident, character, value)) {
                case Entry::kTaken:
                    if (value >= 1 && value <= maximum) {
                        apply(resident, value);
                        spoken_value_set(resident, value);
                        stay = false;
                    } else {
                        // A value is at least 1 after the clamp below, so 0 can never equal it and
                        // the next pass must speak. With maximum 15 and value 15, typing 20 and
                        // Enter beeps and says 15 again.
                        said = 0;  // the bound it is set to is said even if unchanged
                    }
                    break;
                case Entry::kKept:
                    break;
                case Entry::kLeaveAll:
                    leave_all = true;
                    stay = false;
                    break;
            }
        } else if (character == '<' ||
                   (character == kExtended &&
                    (scan == scan_code::kLeft || scan == scan_code::kCtrlLeft))) {
            --value;
        } else if (character == '>' ||
                   (character == kExtended &&
                    (scan == scan_code::kRight || scan == scan_code::kCtrlRight))) {
            ++value;
        } else if (character == kExtended) {
            switch (scan) {
                case scan_code::kDown:
                case scan_code::kCtrlDown:
                    break;
                case scan_code::kUp:
                case scan_code::kCtrlUp:
                    stay = false;
                    break;
                case scan_code::kAltEsc:
                case scan_code::kAltX:
                    leave_all = true;
                    stay = false;
                    break;
                default:
                    menu_beep(resident);
                    break;
            }
        } else {
            stay = false;
        }

        // Must come before the next pass changes position and length, or the highlight would be
        // taken from the new number and stay on the old one.
        menu_highlight(resident, false);
        // Left at 1 gives 0, which beeps and returns to 1. Setting stay keeps the adjuster open
        // after a typed number out of range, and the bound is then applied below.
        if (value > maximum || value < 1) {
            menu_beep(resident);
            value = std::clamp(value, 1, maximum);
            stay = true;
        }
        if (!stay) break;
        apply(resident, value);
    }
    return leave_all ? MenuOutcome::kLeaveAll : MenuOutcome::kStay;
}

}  // namespace controller
