/*
 * Asks what to look for on the screen and where, then starts the search: for a typed string, a
 * colour, a highlight or a change of enhancement. Menus kept as constant records give back a
 * letter, small tables turn letters into colour and highlight values, and an options field adds
 * the frame, starting point and direction. Once the answers are in, the box comes off, the search
 * runs and all menus close. A colour or highlight search is stored for the Repeat item, and a
 * typed string is kept as the next default.
 */
#include "controller/menus/search_menus.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "controller/menus/menus_part.h"
#include "controller/menus/spoken_menus.h"
#include "controller/text/char_class.h"
#include "controller/menus/fields.h"
#include "controller/menus/menu_engine.h"
#include "controller/review/attributes.h"
#include "controller/review/enhancement_search.h"
#include "controller/review/frames.h"
#include "controller/review/screen_model.h"
#include "controller/review/string_search.h"

namespace controller {

namespace {

// A search reads the application's screen and ends by leaving all menus:
// the box comes off first, so it is not drawn again.
void leave_box_for_search(MenusPart& resident) {
    // Call it only after the last question is answered, since the menus and fields that ask are
    // drawn in the box.
    menu_close(resident);
}

template <size_t N>
constexpr MenuRecord record(const char* title, const char* item_line,
                            const std::array<MenuItem, N>& items) {
    // The record points at the title, item line and items without copying them, so they must
    // outlive it, as the constants below do.
    return {title, item_line, static_cast<uint8_t>(N), items.data()};
}

constexpr MenuTitle kEnhancementTitle = menu_title(3, " YARO Enhancement Menu ", 3);
// The first number is the item's offset in the item line plus one, the second its length. Find
// starts at offset 11, so it has 12 and 4, which selects columns 13 to 16 of the box. A change to
// the item line must be matched here.
constexpr std::array<MenuItem, 4> kEnhancementItems{{
    {1, 9, 'D', "Search for an enhancement different from the current one"},
    {12, 4, 'F', "Search for a specific enhancement or color"},
    {18, 6, 'R', "Repeat previous enhancement search"},
    {26, 3, 'S', "Say the foreground, background, or both enhancements"},
}};
constexpr MenuRecord kEnhancementMenu =
    record(kEnhancementTitle.data(), "Different  Find  Repeat  Say", kEnhancementItems);

constexpr MenuTitle kSayTitle = menu_title(1, " YARO Say Enhancement Menu ", 1);
constexpr std::array<MenuItem, 3> kSayItems{{
    {1, 10, 'F', "Say the foreground enhancement"},
    {13, 10, 'B', "Say the background enhancement"},
    {25, 3, 'A', "Say both the foreground and background enhancements"},
}};
constexpr MenuRecord kSayMenu = record(kSayTitle.data(), "Foreground  Background  All", kSayItems);

constexpr MenuTitle kColourTitle = menu_title(3, " YARO Find-a-Color Menu ", 2);
constexpr std::array<MenuItem, 8> kColourItems{{
    {1, 1, 'B', "Black, Blue, Brown, Bright-White"},
    {4, 1, 'L', "Light blue, Light green, Light cyan, Light magenta"},
    {7, 1, 'G', "Grey, Green"},
    {10, 4, 'C', "Search for a cyan enhancement"},
    {16, 3, 'R', "Search for a red enhancement"},
    {21, 7, 'M', "Search for a magenta enhancement"},
    {30, 5, 'W', "Search for a white enhancement"},
    {37, 6, 'Y', "Search for a yellow enhancement"},
}};
constexpr MenuRecord kColourMenu =
    record(kColourTitle.data(), "B  L  G  Cyan  Red  Magenta  White  Yellow", kColourItems);

// Names that share a first letter need another hot letter, which the item line shows as the
// capital: K for black, L for blue, R for brown.
constexpr std::array<MenuItem, 4> kColourBItems{{
    {1, 5, 'K', "Search for a black enhancement"},
    {8, 4, 'L', "Search for a blue enhancement"},
    {14, 5, 'R', "Search for a brown enhancement"},
    {21, 12, 'W', "Search for a bright white enhancement"},
}};
constexpr MenuRecord kColourBMenu =
    record(kColourTitle.data(), "blacK  bLue  bRown  bright-White", kColourBItems);

constexpr std::array<MenuItem, 4> kColourLItems{{
    {1, 10, 'B', "Search for a light blue enhancement"},
    {13, 11, 'G', "Search for a light green enhancement"},
    {26, 10, 'C', "Search for a light cyan enhancement"},
    {38, 13, 'M', "Search for a light magenta enhancement"},
}};
constexpr MenuRecord kColourLMenu = record(
    kColourTitle.data(), "light Blue  light Green  light Cyan  light Magenta", kColourLItems);

constexpr std::array<MenuItem, 2> kColourGItems{{
    {1, 5, 'N', "Search for a green enhancement"},
    {8, 4, 'Y', "Search for a grey enhancement"},
}};
constexpr MenuRecord kColourGMenu = record(kColourTitle.data(), "greeN  greY", kColourGItems);

constexpr MenuTitle kColourOptionsTitle = menu_title(2, " Find Color Options Menu ", 2);
// These letters have no value table: the chosen one is handed to the search as its mode, so a
// changed hot letter here changes what the search receives.
constexpr std::array<MenuItem, 3> kColourOptionsItems{{
    {1, 6, 'E', "Search for the color in either foreground or background"},
    {9, 10, 'F', "Search for characters OF the specified color (foreground)"},
    {21, 10, 'B', "Search for characters ON the specified color (background)"},
}};
constexpr MenuRecord kColourOptionsMenu = record(
    kColourOptionsTitle.data(), "Either  Foreground  Background", kColourOptionsItems);

constexpr MenuTitle kHighlightTitle = menu_title(2, " YARO Find Highlight Menu ", 1);
constexpr std::array<MenuItem, 5> kHighlightItems{{
    {1, 7, 'R', "Search for a reverse video item"},
    {10, 6, 'N', "Search for a normally highlighted item"},
    {18, 7, 'I', "Search for an intensely highlighted item"},
    {27, 10, 'U', "Search for an underlined item"},
    {39, 8, 'B', "Search for a blinking item"},
}};
constexpr MenuRecord kHighlightMenu = record(
    kHighlightTitle.data(), "Reverse  Normal  Intense  Underlined  Blinking", kHighlightItems);

constexpr MenuTitle kStringSearchTitle = menu_title(2, " YARO String Search Menu ", 2);

// A menu's letter and what it stands for.
struct LetterValue {
    uint8_t letter;
    uint8_t value;
};

// The values are the PC's text-mode colour numbers, where adding 8 gives the light form: blue is 1
// and light blue 9. B, L and G are missing because colour_of answers them from their own menus
// before this table is read.
constexpr std::array<LetterValue, 5> kColourLetters{{
    {'C', 3}, {'R', 4}, {'M', 5}, {'W', 7}, {'Y', 14},
}};
constexpr std::array<LetterValue, 4> kColourBLetters{{{'K', 0}, {'L', 1}, {'R', 6}, {'W', 15}}};
constexpr std::array<LetterValue, 4> kColourLLetters{{{'B', 9}, {'G', 10}, {'C', 11}, {'M', 13}}};
constexpr std::array<LetterValue, 2> kColourGLetters{{{'N', 2}, {'Y', 8}}};
constexpr std::array<LetterValue, 5> kHighlightLetters{{
    {'R', kHighlightReverse},
    {'N', kHighlightNormal},
    {'I', kHighlightIntense},
    {'U', kHighlightUnderlined},
    {'B', kHighlightBlinking},
}};
constexpr std::array<LetterValue, 3> kSayLetters{{
    {'F', kSayForeground}, {'B', kSayBackground}, {'A', kSayBoth}}};

template <size_t N>
uint8_t value_of(const std::array<LetterValue, N>& table, uint8_t letter) {
    for (const LetterValue& entry : table)
        if (entry.letter == letter) return entry.value;
    // Zero is also the number of black, so a letter missing from its table is not noticed by the
    // caller. Each new menu item needs its table entry.
    return 0;
}

constexpr const char* kOptionsPrompt = "Options: ";
constexpr const char* kOptionsHelp = "Enter frame number and/or, Top, Bottom, Cursor-backward";
constexpr int kOptionsLength = 5;
constexpr const char* kUnrecognizedOptions = "Error, unrecognized options given";
constexpr const char* kFrameOutOfRange = "Error, frame number must be between 0 and 200";
// Four digits hold at most 9999, so the number cannot overflow. A fifth digit is left where the
// option letter is expected and makes the text unrecognized.
constexpr int kFrameDigits = 4;

constexpr const char* kFindPrompt = "Find: ";
constexpr const char* kFindHelp = "Enter the string to search for...";
constexpr uint8_t kCtrlB = 2;

// A NUL-ended text into a buffer, cut to fit.
template <size_t N>
void copy_text(std::array<char, N>& to, const char* from) {
    // One place is kept for the closing NUL, so a longer text loses its end and the buffer stays a
    // valid string.
    const size_t length = std::min(std::strlen(from), N - 1);
    std::memcpy(to.data(), from, length);
    to[length] = '\0';
}

// The home-row layer is off while a field takes letters.
class HomeRowOff {
public:
    // The reference is bound before the old value is read through it, which relies on layer_ being
    // declared ahead of kept_.
    explicit HomeRowOff(MenusPart& resident)
        : layer_(resident.keyboard.home_row_layer), kept_(layer_) {
        layer_ = 0;
    }
    // Restores the layer on every way out of the scope. The guards may nest: string_search_menu
    // holds one while ask_search_options makes another, which saves 0 and puts 0 back, and the
    // outer one then restores the user's value.
    ~HomeRowOff() { layer_ = kept_; }
    HomeRowOff(const HomeRowOff&) = delete;
    HomeRowOff& operator=(const HomeRowOff&) = delete;

private:
    uint8_t& layer_;
    uint8_t kept_;
};

// The frame a cursor's cell lies in, for the J, A and P options.
uint8_t frame_of_cursor(MenusPart& resident, uint8_t letter) {
    const MenuSession& menu_session = resident.menu_session;
    // J means the YARO cursor, P the PC cursor and A whichever is active. The PC cursor's place
    // comes from the session, since fields move the cursor itself.
    const bool yaro = letter == 'J' || (letter == 'A' && menu_session.yaro_active);
    if (yaro) return frame_at(resident, yaro_row(resident.screen), yaro_col(resident.screen));
    return frame_at(resident, menu_session.pc_row, menu_session.pc_col);
}

enum class OptionsParse { kDone, kUnrecognized, kOutOfRange };

// Takes an optional frame (a number, or J, A or P for a cursor's frame), blanks, then an optional
// letter. "12 b" means frame 12, from the bottom, backward; no frame means the active one, and no
// letter means forward from the cursor.
OptionsParse parse_options(MenusPart& resident, const uint8_t* text, SearchOptions& options) {
    int frame = resident.frames.active_frame;
    const uint8_t* at = text;
    if (is_digit(*at)) {
        frame = 0;
        for (int digits = 0; digits < kFrameDigits && is_digit(*at); ++digits, ++at)
            frame = frame * 10 + (*at - '0');
    } else if (const uint8_t letter = to_upper(*at);
               letter == 'J' || letter == 'A' || letter == 'P') {
        frame = frame_of_cursor(resident, letter);
        ++at;
    }
    while (*at == ' ') ++at;
    switch (to_upper(*at)) {
        case 0:
            options.start = kStartCursor;
            options.direction = kForward;
            break;
        case 'T':
            options.start = kStartTop;
            options.direction = kForward;
            break;
        case 'B':
            options.start = kStartBottom;
            options.direction = kBackward;
            break;
        case 'C':
            options.start = kStartCursor;
            options.direction = kBackward;
            break;
        default:
            return OptionsParse::kUnrecognized;
    }
    // The range is checked before the value is narrowed, or frame 300 would wrap to 44. By now
    // start and direction are already written, so the options count only when kDone is returned.
    if (frame < 0 || frame > kLastFrame) return OptionsParse::kOutOfRange;
    options.frame = static_cast<uint8_t>(frame);
    return OptionsParse::kDone;
}

// Esc in the say enhancement menu goes back to the enhancement menu; a
// choice sets the mode and goes back too.
MenuOutcome say_enhancement_menu(MenusPart& resident) {
    uint8_t& mode = resident.attributes.enhancement_say_mode;
    // The menu opens on the mode in force; a mode that is neither foreground nor background opens
    // it on All.
    const uint8_t initial = mode == kSayForeground ? 'F' : mode == kSayBackground ? 'B' : 'A';
    const uint8_t letter = menu_run(resident, kSayMenu, initial);
    if (letter == kMenuLeaveAll) return MenuOutcome::kLeaveAll;
    if (letter == kMenuBack) return MenuOutcome::kStay;
    mode = value_of(kSayLetters, letter);
    spoken_chosen(resident, kSayMenu, letter);
    return MenuOutcome::kStay;
}

// Called for colour and highlight searches alone. A search for a different enhancement is not
// stored, so Repeat goes back to the last Find.
void remember(MenusPart& resident, uint8_t target, uint8_t mode, const SearchOptions& options) {
    resident.search.last_enhancement_search = {target, mode, options.start, options.direction,
                                               options.frame};
}

// The colour of a letter of the first find-a-colour menu: at once, or from
// its own menu. kMenuBack from the second menu, kMenuLeaveAll to leave.
struct ColourChoice {
    uint8_t result;  // 1 chosen, kMenuBack, kMenuLeaveAll
    uint8_t colour;
};

// The letters of the first menu that open a menu of their own.
struct ColourSubmenu {
    uint8_t letter;
    const MenuRecord* menu;
    uint8_t initial;
    std::span<const LetterValue> colours;
};
const std::array<ColourSubmenu, 3> kColourSubmenus{{
    {'B', &kColourBMenu, 'K', kColourBLetters},
    {'L', &kColourLMenu, 'B', kColourLLetters},
    {'G', &kColourGMenu, 'N', kColourGLetters},
}};

ColourChoice colour_of(MenusPart& resident, uint8_t letter) {
    for (const ColourSubmenu& submenu : kColourSubmenus) {
        if (submenu.letter != letter) continue;
        const uint8_t chosen = menu_run(resident, *submenu.menu, submenu.initial);
        if (chosen == kMenuLeaveAll || chosen == kMenuBack) return {chosen, 0};
        for (const LetterValue& entry : submenu.colours)
            if (entry.letter == chosen) return {1, entry.value};
        // A chosen letter that the submenu's table lacks counts as going back, where value_of
        // would have turned it into black.
        return {kMenuBack, 0};
    }
    return {1, value_of(kColourLetters, letter)};
}

MenuOutcome find_colour_dialog(MenusPart& resident) {
    for (;;) {
        const uint8_t letter = menu_run(resident, kColourMenu, 'B');
        if (letter == kMenuLeaveAll) return MenuOutcome::kLeaveAll;
        if (letter == kMenuBack) return MenuOutcome::kStay;
        const ColourChoice colour = colour_of(resident, letter);
        if (colour.result == kMenuLeaveAll) return MenuOutcome::kLeaveAll;
        // Going back from the submenu, the options menu or the options field leads here to the
        // first colour menu, not one step back, and the colour is chosen anew.
        if (colour.result == kMenuBack) continue;

        const uint8_t mode = menu_run(resident, kColourOptionsMenu, 'E');
        if (mode == kMenuLeaveAll) return MenuOutcome::kLeaveAll;
        if (mode == kMenuBack) continue;

        SearchOptions options;
        const OptionsAsked asked = ask_search_options(resident, options);
        if (asked == OptionsAsked::kLeaveAll) return MenuOutcome::kLeaveAll;
        if (asked == OptionsAsked::kCancel) continue;
        leave_box_for_search(resident);
        find_enhancement(resident, colour.colour, mode, options.start, options.direction,
                         options.frame);
        remember(resident, colour.colour, mode, options);
        return MenuOutcome::kLeaveAll;
    }
}

MenuOutcome find_highlight_dialog(MenusPart& resident) {
    for (;;) {
        const uint8_t letter = menu_run(resident, kHighlightMenu, 'R');
        if (letter == kMenuLeaveAll) return MenuOutcome::kLeaveAll;
        if (letter == kMenuBack) return MenuOutcome::kStay;
        const uint8_t code = value_of(kHighlightLetters, letter);

        SearchOptions options;
        const OptionsAsked asked = ask_search_options(resident, options);
        if (asked == OptionsAsked::kLeaveAll) return MenuOutcome::kLeaveAll;
        if (asked == OptionsAsked::kCancel) continue;
        leave_box_for_search(resident);
        // kMatchHighlight takes the place of the mode letter and tells the search that the target
        // is a highlight code, not a colour.
        find_enhancement(resident, code, kMatchHighlight, options.start, options.direction,
                         options.frame);
        remember(resident, code, kMatchHighlight, options);
        return MenuOutcome::kLeaveAll;
    }
}

// What this returns steers the enhancement menu's loop: a cancelled dialog stays in that menu, and
// a search that was started leaves them all.
MenuOutcome enhancement_choice(MenusPart& resident, uint8_t letter) {
    switch (letter) {
        case 'D': {
            SearchOptions options;
            const OptionsAsked asked = ask_search_options(resident, options);
            if (asked == OptionsAsked::kLeaveAll) return MenuOutcome::kLeaveAll;
            if (asked == OptionsAsked::kCancel) return MenuOutcome::kStay;
            leave_box_for_search(resident);
            find_different(resident, options.frame, options.start, options.direction);
            return MenuOutcome::kLeaveAll;
        }
        case 'F':
            // A monochrome display has no colours to look for, so Find offers highlights such as
            // reverse and underlined there instead.
            return display_is_monochrome(resident) ? find_highlight_dialog(resident)
                                                   : find_colour_dialog(resident);
        case 'R':
            leave_box_for_search(resident);
            find_enhancement(resident, resident.search.last_enhancement_search);
            return MenuOutcome::kLeaveAll;
        case 'S':
            return say_enhancement_menu(resident);
        default:
            return MenuOutcome::kStay;
    }
}

}  // namespace

// Repeats the field until the text can be parsed or the user leaves, showing a message after each
// refusal. The caller may use the options only on kGiven, because a refused frame number can leave
// them partly filled.
OptionsAsked ask_search_options(MenusPart& resident, SearchOptions& options) {
    HomeRowOff home_row(resident);
    for (;;) {
        char default_text[8];
        std::snprintf(default_text, sizeof default_text, "%d", resident.frames.active_frame);
        // The active frame's number is the default text, so accepting it as it stands searches
        // that frame forward from the cursor.
        const uint8_t* text = input_field(resident, 1, kOptionsPrompt, default_text, kOptionsHelp,
                                          kOptionsLength, FieldKind::kPrintable);
        if (text[0] == kFieldLeaveAll) return OptionsAsked::kLeaveAll;
        if (text[0] == kFieldCancel || text[0] == kFieldBack) return OptionsAsked::kCancel;
        switch (parse_options(resident, text, options)) {
            case OptionsParse::kDone:
                return OptionsAsked::kGiven;
            case OptionsParse::kUnrecognized:
                menu_message(resident, nullptr, kUnrecognizedOptions);
                break;
            case OptionsParse::kOutOfRange:
                menu_message(resident, nullptr, kFrameOutOfRange);
                break;
        }
    }
}

MenuOutcome enhancement_menu(MenusPart& resident) {
    return menu_loop(resident, kEnhancementMenu, 'D',
                     [&](uint8_t letter) { return enhancement_choice(resident, letter); });
}

MenuOutcome string_search_menu(MenusPart& resident) {
    HomeRowOff home_row(resident);
    menu_set_title(resident, kStringSearchTitle.data());
    menu_redraw(resident, kRedrawTitle);

    auto& previous = resident.search_string.previous_search_string;
    const uint8_t* typed = input_field(resident, 1, kFindPrompt, previous.data(), kFindHelp,
                                       kSearchStringMaximum, FieldKind::kAny);
    const uint8_t first = typed[0];
    // Unlike the enhancement dialogs, cancelling here does not go back a step: both this field and
    // the options field close all the menus.
    if (first == kFieldCancel || first == kFieldBack || first == kFieldLeaveAll)
        return MenuOutcome::kLeaveAll;

    // This copy holds the string through the options field, which calls input_field again before
    // the search runs.
    std::array<char, kSearchStringMaximum + 1> text{};
    // Ctrl-B as the first character searches for the previous string again and leaves the stored
    // one as it is.
    if (first == kCtrlB) {
        copy_text(text, previous.data());
    } else {
        copy_text(text, reinterpret_cast<const char*>(typed));
        // Stored before the options are asked, so a string whose search is then cancelled is still
        // offered as the default next time.
        copy_text(previous, text.data());
    }

    SearchOptions options;
    const OptionsAsked asked = ask_search_options(resident, options);
    if (asked == OptionsAsked::kCancel || asked == OptionsAsked::kLeaveAll)
        return MenuOutcome::kLeaveAll;
    leave_box_for_search(resident);
    string_search(resident, std::string_view(text.data()), options.start, options.direction,
                  options.frame);
    return MenuOutcome::kLeaveAll;
}

}  // namespace controller
