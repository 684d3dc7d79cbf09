#pragma once
// The menu engine: the box in the top four rows of the screen, its title,
// item line and help line, the highlight on the selected item, the key
// reader of every menu and dialog, and the shared two-choice menu and
// messages. Menus nest by plain calls; every level returns what it leaves
// its caller to do (menu_outcome.h): stay in it, or leave all menus.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "controller/menus/menu_outcome.h"
#include "controller/menus/spoken_menus.h"

namespace controller {

struct MenusPart;

// Box characters (code page 437) that titles are made of.
inline constexpr char kBoxHorizontal = '\xCD';  // ═
inline constexpr char kTitleLeftEnd = '\xB9';   // ╣
inline constexpr char kTitleRightEnd = '\xCC';  // ╠

inline constexpr int kTitleLength = 31;
// A title: 31 characters and a NUL.
using MenuTitle = std::array<char, kTitleLength + 1>;

// left runs of ═, ╣, the words with their blanks, ╠, right runs of ═; the
// whole exactly 31 characters, checked where the title is defined.
consteval MenuTitle menu_title(int left, std::string_view words, int right) {
    MenuTitle title{};
    if (left + 1 + static_cast<int>(words.size()) + 1 + right != kTitleLength)
        throw "a menu title is exactly 31 characters";
    int at = 0;
    for (int i = 0; i < left; ++i) title[at++] = kBoxHorizontal;
    title[at++] = kTitleLeftEnd;
    for (char c : words) title[at++] = c;
    title[at++] = kTitleRightEnd;
    for (int i = 0; i < right; ++i) title[at++] = kBoxHorizontal;
    title[at] = '\0';
    return title;
}

struct MenuItem {
    uint8_t position = 0;    // 1-based index of the item's first character in the item line
    uint8_t length = 0;      // characters highlighted
    uint8_t hot_letter = 0;  // upper case
    const char* help = "";
};

struct MenuRecord {
    const char* title = "";
    const char* item_line = "";  // at most 76 characters, items two blanks apart
    uint8_t count = 0;
    const MenuItem* items = nullptr;
};

// A menu's record from its title, item line and items; the count is the
// items'.
template <size_t Count>
constexpr MenuRecord menu_record(const char* title, const char* item_line,
                                 const std::array<MenuItem, Count>& items) {
    static_assert(Count <= 0xFF);
    return {title, item_line, static_cast<uint8_t>(Count), items.data()};
}

// What the box shows now, shared by every menu, field and message.
inline constexpr uint8_t kNoHotLetter = 0xFF;  // a field or adjuster is active
struct MenuFrame {
    const char* title = "";
    const char* item_line = "";
    const char* help_line = "";
    uint8_t position = 1;
    uint8_t length = 0;
    uint8_t hot_letter = kNoHotLetter;
};

inline constexpr int kBoxRows = 4;
inline constexpr int kBoxColumns = 80;
inline constexpr int kFieldResultSize = 101;
inline constexpr int kItemLineSize = 76;

struct MenuState {
    MenuFrame frame;
    uint8_t box_drawn = 0;
    uint8_t highlight_pending = 0;
    // menu_read_key is waiting for the user's key with the box on the screen.
    uint8_t waiting_for_key = 0;
    // Rows 0-3 as they were under the box: character and attribute per cell.
    std::array<uint8_t, kBoxRows * kBoxColumns * 2> save_area{};
    // The two-choice menu's items get their help texts on each use.
    std::array<MenuItem, 2> two_choice_items{};
    MenuRecord two_choice;
    // The main menu's flag.
    uint8_t menus_bound = 0;
    SpokenMenus spoken;
    // Fields and adjusters: the result buffer and the item lines they build.
    std::array<uint8_t, kFieldResultSize> field_result{};
    std::array<char, kItemLineSize + 1> field_line{};
    std::array<char, kItemLineSize + 1> scale_line{};
};

// Results of menu_select besides the chosen hot letter.
inline constexpr uint8_t kMenuBack = 27;
inline constexpr uint8_t kMenuLeaveAll = 0;
// The hot letters of the two-choice menu's items.
inline constexpr uint8_t kTwoChoiceOn = 'N';
inline constexpr uint8_t kTwoChoiceOff = 'F';

// What the user chose in the two-choice menu: an item, back (Esc, Up, X),
// or leave all menus.
enum class TwoChoice : uint8_t {
    kOn,
    kOff,
    kBack,
    kLeaveAll,
};

// A key read by menu_read_key: its character (0 for an extended key) and
// its scan code.
struct MenuKey {
    uint8_t character = 0;
    uint8_t scan = 0;
};

// Parts of menu_redraw.
inline constexpr int kRedrawTitle = 1;
inline constexpr int kRedrawItems = 2;
inline constexpr int kRedrawHelp = 4;
inline constexpr int kRedrawAll = kRedrawTitle | kRedrawItems | kRedrawHelp;

// Box attributes on a colour and on a monochrome display.
inline constexpr uint8_t kBoxColour = 0x0C;
inline constexpr uint8_t kBoxMono = 0x0F;
inline constexpr uint8_t kHighlightColour = 0x40;
inline constexpr uint8_t kHighlightMono = 0x70;
inline constexpr uint8_t kMessageColour = 0x40;
inline constexpr uint8_t kMessageMono = 0x70;

// The message stays this long, in ticks (two seconds).
inline constexpr uint32_t kMessageTicks = 36;

bool menus_visible(const MenusPart& resident);

void menu_redraw(MenusPart& resident, int parts);
void menu_highlight(MenusPart& resident, bool on);
void menu_close(MenusPart& resident);

// The frame's texts and selection.
void menu_set_texts(MenusPart& resident, const char* title, const char* item_line);
void menu_set_title(MenusPart& resident, const char* title);
void menu_select_item(MenusPart& resident, const MenuItem& item);

uint8_t menu_select(MenusPart& resident, const MenuItem* items, int count, uint8_t initial);
// A menu record's title and item line into the frame, then menu_select.
uint8_t menu_run(MenusPart& resident, const MenuRecord& menu, uint8_t initial);
// A menu level's loop, starting each pass on the letter chosen last: 0
// from menu_select leaves all menus, 27 goes back (kStay to the caller), a
// hot letter runs act, whose kLeaveAll is passed up at once.
template <typename Act>
MenuOutcome menu_loop(MenusPart& resident, const MenuRecord& menu, uint8_t initial, Act act) {
    uint8_t letter = initial;
    for (;;) {
        letter = menu_run(resident, menu, letter);
        if (letter == kMenuLeaveAll) return MenuOutcome::kLeaveAll;
        if (letter == kMenuBack) return MenuOutcome::kStay;
        if (const MenuOutcome outcome = act(letter); outcome != MenuOutcome::kStay) return outcome;
    }
}
// Opens on "oN" when `on` is set, on "ofF" otherwise.
TwoChoice menu_two_choice(MenusPart& resident, const char* help_on, const char* help_off,
                          bool on);
// title may be null: the frame keeps its own.
void menu_message(MenusPart& resident, const char* title, const char* text);

// No key when the box is hidden and none is there: where the PC would
// poll again.
std::optional<MenuKey> menu_read_key(MenusPart& resident);
void menu_idle_step(MenusPart& resident);
void menu_beep(MenusPart& resident);

// A character straight into video memory (row and column of the screen).
void menu_put_char(MenusPart& resident, int row, int column, uint8_t character);
inline constexpr int kMenuItemRow = 1;

// The two-choice record bound to its items; the main menu does this once.
void menu_bind_two_choice(MenusPart& resident);

}  // namespace controller
