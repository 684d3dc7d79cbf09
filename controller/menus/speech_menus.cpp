/*
 * Runs the menus that set how text is spoken on all voice channels, storing the choices in the
 * resident's settings and dictionary switch. The constant tables describe the menus; the functions
 * below run them through menu_loop, or through menu_once where one choice ends the menu.
 * universal_menu opens the others and hands their MenuOutcome back through its handler, so a wish
 * to leave all menus travels outward. Numbers, Symbols and Case keep the chosen hot letter itself
 * as a setting and start from it next time, while the repeat filter and the dictionary switch are
 * translated in both directions.
 */
#include "controller/menus/speech_menus.h"

#include <array>

#include "controller/menus/menus_part.h"
#include "controller/menus/spoken_menus.h"
#include "controller/menus/dictionary_dialogs.h"
#include "controller/menus/fields.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/on_off_dialog.h"

namespace controller {

namespace {

constexpr int kPauseMaximum = kPauseLengthMaximum;

// The two numbers and the text's length add up to 29 in each title here: 1 + 28 + 0 for this one,
// 3 + 21 + 5 for Adjust Pause Length. A reworded title needs its numbers changed to keep that sum.
constexpr MenuTitle kUniversalTitle = menu_title(1, " YARO Universal Speech Menu ", 0);
// An item holds its 1-based start in the item line, its length, its hot letter and its help text.
// Dictionary fills columns 1 to 10 and two blanks follow, so Numbers starts at 13. The spoken
// menus cut the item's word out of the line by these figures, so a changed line needs them
// recounted.
constexpr std::array<MenuItem, 7> kUniversalItems{{
    {1, 10, 'D', "Adjust the pronunciation of words"},
    {13, 7, 'N', "Adjust the pronunciation of numbers"},
    {22, 7, 'S', "Adjust the speaking of punctuation and special characters"},
    {31, 5, 'P', "Adjust the length of the pause between words"},
    {38, 4, 'C', "Enable or disable the sensing of upper and lower case letters"},
    {44, 6, 'F', "Limit the speaking of multiple identical characters"},
    {52, 8, 'A', "Spell Acronyms"},
}};
constexpr MenuRecord kUniversalMenu =
    menu_record(kUniversalTitle.data(),
                "Dictionary  Numbers  Symbols  Pause  Case  Filter  Acronyms", kUniversalItems);

constexpr MenuTitle kPauseTitle = menu_title(3, " Adjust Pause Length ", 5);
// The first function reads the current state, the second stores the choice. A stored value other
// than kAcronymsOn reads as off.
constexpr OnOffDialog kAcronyms{
    menu_title(5, " Acronyms On/Off  ", 6), "Enable spelling of acronyms ",
    "Disable spelling of acronyms ",
    [](const MenusPart& r) { return r.settings.reading.acronym_spelling == kAcronymsOn; },
    [](MenusPart& r, bool on) {
        r.settings.reading.acronym_spelling = on ? kAcronymsOn : kAcronymsOff;
    }};

constexpr MenuTitle kDictionaryTitle = menu_title(4, " YARO Dictionary Menu ", 3);
// The capital in the item line marks the hot letter. oN and ofF begin alike, so they are told
// apart by N and F.
constexpr std::array<MenuItem, 4> kDictionaryItems{{
    {1, 2, 'N', "Use currently loaded dictionary words"},
    {5, 3, 'F', "Do not use currently loaded dictionary words"},
    {10, 3, 'A', "Add a new word to the dictionary"},
    {15, 5, 'E', "Erase a word from the dictionary"},
}};
constexpr MenuRecord kDictionaryMenu =
    menu_record(kDictionaryTitle.data(), "oN  ofF  Add  Erase", kDictionaryItems);

constexpr MenuTitle kNumbersTitle = menu_title(5, " YARO Numbers Menu ", 5);
constexpr std::array<MenuItem, 3> kNumbersItems{{
    {1, 6, 'D', "Speak numbers as individual digits"},
    {9, 11, 'F', "Speak numbers as full numbers"},
    {22, 5, 'P', "Speak numbers in pairs"},
}};
constexpr MenuRecord kNumbersMenu =
    menu_record(kNumbersTitle.data(), "Digits  Fullnumbers  Pairs", kNumbersItems);

constexpr MenuTitle kSymbolsTitle = menu_title(5, " YARO Symbols Menu ", 5);
constexpr std::array<MenuItem, 4> kSymbolsItems{{
    {1, 3, 'A', "Speak all symbols"},
    {6, 4, 'M', "Speak most symbols"},
    {12, 4, 'S', "Speak only some symbols"},
    {18, 4, 'N', "Speak no symbols"},
}};
constexpr MenuRecord kSymbolsMenu =
    menu_record(kSymbolsTitle.data(), "All  Most  Some  None", kSymbolsItems);

constexpr MenuTitle kCaseTitle = menu_title(1, " Case Sensitivity On/Off  ", 2);
// A single blank separates Full from Off in the line: Full covers columns 8 to 11, so Off starts
// at 13, not 14.
constexpr std::array<MenuItem, 3> kCaseItems{{
    {1, 5, 'S', "Turn on case in spell mode"},
    {8, 4, 'F', "Turn on case in full speech mode and spell mode"},
    {13, 3, 'O', "turn off case in full speech mode and spell mode"},
}};
constexpr MenuRecord kCaseMenu = menu_record(kCaseTitle.data(), "Spell  Full Off", kCaseItems);

constexpr MenuTitle kFilterTitle = menu_title(6, " YARO Filter Menu ", 5);
// The hot letters 3 to 6 are digit characters, which filter_menu turns into counts by arithmetic;
// only A is handled apart.
constexpr std::array<MenuItem, 5> kFilterItems{{
    {1, 1, '3', "Speak multiple identical characters as three character"},
    {4, 1, '4', "Speak multiple identical characters as four characters"},
    {7, 1, '5', "Speak multiple identical characters as five characters"},
    {10, 1, '6', "Speak multiple identical characters as six characters"},
    {13, 3, 'A', "Speak all multiple identical characters"},
}};
constexpr MenuRecord kFilterMenu =
    menu_record(kFilterTitle.data(), "3  4  5  6  All", kFilterItems);

// The symbol level that goes with each letter of the Symbols menu.
uint8_t symbol_level_for(uint8_t letter) {
    // 'A' takes the default, as does a letter without a case, so an item added to the Symbols menu
    // would speak all symbols until it gets its own case.
    switch (letter) {
        case 'M':
            return kSymbolLevelMost;
        case 'S':
            return kSymbolLevelSome;
        case 'N':
            return kSymbolLevelNone;
        default:
            return kSymbolLevelAll;
    }
}

// The length is kept in one byte, so the adjuster's maximum has to fit a byte too, or the cast
// would cut the value.
void apply_pause(MenusPart& resident, int value) {
    resident.settings.general.pause_length = static_cast<uint8_t>(value);
}

// A menu of one choice: the choice is stored and the menu returns.
template <typename Store>
MenuOutcome menu_once(MenusPart& resident, const MenuRecord& menu, uint8_t initial, Store store) {
    const uint8_t letter = menu_run(resident, menu, initial);
    // Both special results must be caught before the store, or leaving the menu would be saved as
    // if it were a setting.
    if (letter == kMenuLeaveAll) return MenuOutcome::kLeaveAll;
    if (letter == kMenuBack) return MenuOutcome::kStay;
    store(letter);
    // Said after the store, so the word confirms a setting already made. When spoken menus are
    // heard, it also keeps the next announcement from cutting the word off.
    spoken_chosen(resident, menu, letter);
    return MenuOutcome::kStay;
}

}  // namespace

MenuOutcome universal_menu(MenusPart& resident) {
    return menu_loop(resident, kUniversalMenu, 'D', [&](uint8_t letter) {
        switch (letter) {
            case 'D':
                return dictionary_menu(resident);
            case 'N':
                return numbers_menu(resident);
            case 'S':
                return symbols_menu(resident);
            case 'P':
                // The title goes into the frame first, because the adjuster's first spoken value
                // is preceded by the frame's title when that is new.
                menu_set_title(resident, kPauseTitle.data());
                return value_adjuster(resident, kPauseMaximum,
                                      resident.settings.general.pause_length, apply_pause);
            case 'C':
                return case_menu(resident);
            case 'F':
                return filter_menu(resident);
            case 'A':
                return on_off_dialog(resident, kAcronyms);
            default:
                return MenuOutcome::kStay;
        }
    });
}

MenuOutcome dictionary_menu(MenusPart& resident) {
    Dictionary& dictionary = resident.text.dictionary;
    // A nonzero switch counts as on. This start letter is worked out once, before the loop, and is
    // not updated by the choices below.
    const uint8_t initial = dictionary.dictionary_switch ? 'N' : 'F';
    return menu_loop(resident, kDictionaryMenu, initial, [&](uint8_t letter) {
        switch (letter) {
            case 'N':
                dictionary.dictionary_switch = 0xFF;
                return MenuOutcome::kStay;
            case 'F':
                dictionary.dictionary_switch = 0;
                return MenuOutcome::kStay;
            case 'A':
                return dictionary_add_dialog(resident);
            case 'E':
                return dictionary_erase_dialog(resident);
            default:
                return MenuOutcome::kStay;
        }
    });
}

MenuOutcome numbers_menu(MenusPart& resident) {
    ReadingOptions& reading = resident.settings.reading;
    // The hot letter D, F or P is itself the stored mode and the start selection, so changing a
    // letter in kNumbersItems changes what the setting holds.
    return menu_loop(resident, kNumbersMenu, reading.numbers_mode, [&](uint8_t letter) {
        reading.numbers_mode = letter;
        return MenuOutcome::kStay;
    });
}

MenuOutcome symbols_menu(MenusPart& resident) {
    GeneralSettings& general = resident.settings.general;
    // Letter and level are stored together: the letter selects the item next time, the level is
    // its translation. Setting one alone would let the menu show something other than the level in
    // use.
    return menu_once(resident, kSymbolsMenu, general.symbols_choice, [&](uint8_t letter) {
        general.symbols_choice = letter;
        general.symbol_level = symbol_level_for(letter);
    });
}

MenuOutcome case_menu(MenusPart& resident) {
    ReadingOptions& reading = resident.settings.reading;
    return menu_once(resident, kCaseMenu, reading.case_mode,
                     [&](uint8_t letter) { reading.case_mode = letter; });
}

MenuOutcome filter_menu(MenusPart& resident) {
    GeneralSettings& general = resident.settings.general;
    // The stored count becomes its digit, so 4 selects '4'. The value for all has no digit and is
    // tested first.
    const uint8_t initial = general.repeat_filter == kRepeatFilterAll
                                ? 'A'
                                : static_cast<uint8_t>('0' + general.repeat_filter);
    return menu_once(resident, kFilterMenu, initial, [&](uint8_t letter) {
        // The way back: '5' - '0' stores 5, while A stores the special value.
        general.repeat_filter =
            letter == 'A' ? kRepeatFilterAll : static_cast<uint8_t>(letter - '0');
    });
}

}  // namespace controller
