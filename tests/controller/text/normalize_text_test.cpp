// The normaliser's output, byte for byte, for the cases that show each rule:
// numbers in the three modes, symbols at the four levels and the repeat
// filter, capitals and acronyms, blanks and the pause length.

#include "controller/text/normalize_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/controller/text/text_test_support.h"

namespace controller {
namespace {

using testing::normalize_plain;
using testing::Reading;
using testing::visible;

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its suite instantiation; "Year" can serve three suites. The expected
// text is mostly written as adjacent literals, one for each piece spoken, which the compiler
// joins: "1" and "  thousand " make "1  thousand ".
struct Case {
    std::string_view name;
    std::string_view input;
    Reading reading;
    std::string_view expected;
};

// GoogleTest finds this by argument-dependent lookup, so it belongs in the namespace of Case.
// Without it a failure would show the struct by its raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Has no members of its own: the suites below differ in their rows alone and all run through the
// one test body that follows.
class NormalizeText : public ::testing::TestWithParam<Case> {};

TEST_P(NormalizeText, SpeaksTheExpectedBytes) {
    const Case& c = GetParam();
    // No TextState is passed here. Tests that need to set a flag first or look at the state
    // afterwards use the overload that takes one.
    const std::string got = normalize_plain(c.input, c.reading);
    EXPECT_EQ(got, c.expected) << "input " << visible(c.input) << "\n   got " << visible(got)
                               << "\nwanted " << visible(c.expected);
}

// GoogleTest calls this once for each row to name the test, which is why the suites can be
// filtered by case name instead of by index.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.name);
}

// The defaults, which the rows below rely on: full numbers, symbols at level all, a repeat filter
// of three, one blank a pause, capitals not announced and acronyms not spelled. Changing a default
// of Reading changes what most of these rows test.
constexpr Reading kFull{};
constexpr Reading kPairs{.numbers = kNumbersPairs};
constexpr Reading kDigits{.numbers = kNumbersDigits};

// clang-format off
// Full numbers: groups of three with hundreds and scales; irregular and
// joined numbers digit by digit.
INSTANTIATE_TEST_SUITE_P(
    FullNumbers, NormalizeText,
    ::testing::Values(
        Case{"Year", "1987", kFull, "1" "  thousand " "9" " hundred " "  eighty " "7" " "},
        Case{"Grouped", "1,234", kFull, "1" "  thousand " "2" " hundred " "  thirty " "4" " "},
        Case{"TwoDigitsNoScale", "42", kFull, "  fourty " "2"},
        Case{"Teen", "13", kFull, "  thirteen "},
        Case{"Hundred", "100", kFull, "1" " hundred " " "},
        Case{"MillionGrouped", "1,000,000", kFull, "1" "  million "},
        Case{"MillionUngrouped", "1000000", kFull, "1" "  million "},
        Case{"ZeroTriplesInside", "1,000,234", kFull,
             "1" "  million " "2" " hundred " "  thirty " "4" " "},
        Case{"TensThousands", "10,000", kFull, "  ten " "  thousand "},
        Case{"FifteenDigits", "123456789012345", kFull,
             "1" " hundred " "  twenty " "3" "  trillion "
             "4" " hundred " "  fifty " "6" "  billion "
             "7" " hundred " "  eighty " "9" "  million "
             "  twelve " "  thousand "
             "3" " hundred " "  fourty " "5" " "},
        Case{"NinetiesWords", "99", kFull, "  nine tee " "9"},
        Case{"LeadingZeros", "007", kFull, "7"},
        Case{"OnlyZeros", "000 x", kFull, "0" " " "x"},
        Case{"ZeroPointFive", "0.5", kFull, "0" " point" " " "5" " "},
        Case{"Decimals", "3.14", kFull, "3" " point" " " "1" " " "4" " "},
        Case{"IrregularShortGroup", "1,5", kFull, "1 , 5 "},
        Case{"IrregularTwoShortGroups", "12,34", kFull, "1 2 , 3 4 "},
        Case{"IrregularLongFirstGroup", "1234,567", kFull, "1 2 3 4 , 5 6 7 "},
        Case{"IrregularSixteenDigits", "1234567890123456", kFull,
             "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 "},
        Case{"JoinedToLetters", "10am", kFull, "1 0 " "am"},
        Case{"JoinedToPercent", "100%", kFull, "1 0 0 " "% "},
        Case{"SentenceEnd", "100.", kFull, "1" " hundred " " " ". "},
        // The first number runs into the dash; the state it leaves makes the
        // second one digit by digit too.
        Case{"PhoneNumber", "555-1234", kFull, "5 5 5 " "- " "1 2 3 4 "},
        Case{"PhoneNumberNoSymbols", "555-1234", {.level = kSymbolLevelNone}, "5 5 5 " "1 2 3 4 "},
        Case{"BlankDoesNotJoin", "555 1234", kFull,
             "5" " hundred " "  fifty " "5" " " " "
             "1" "  thousand " "2" " hundred " "  thirty " "4" " "},
        Case{"LetterClearsJoin", "555-a1234", kFull,
             "5 5 5 " "- " "a" "1" "  thousand " "2" " hundred " "  thirty " "4" " "},
        // A comma that no digit follows ends the number and is a symbol.
        // A comma ends a group even when no digit follows it, so a number
        // before a comma in a sentence has an empty last group: irregular.
        Case{"TrailingComma", "1,000, and", kFull, "1 , 0 0 0 " ", " " " "and"},
        Case{"CommaAfterNumber", "42, so", kFull, "4 2 " ", " " " "so"},
        Case{"GroupingAtLevelSome", "1,000", {.level = kSymbolLevelSome}, "1" "  thousand "},
        Case{"LastCharacterDigit", "a 7", kFull, "a" " " "7"}),
    case_name);

// Pairs: four significant digits as two pairs; anything else as full numbers
// without the word hundred after the hundreds digit.
INSTANTIATE_TEST_SUITE_P(
    PairsNumbers, NormalizeText,
    ::testing::Values(Case{"Year", "1987", kPairs, "  nine teen " "  eighty " "7"},
                      Case{"RoundThousands", "2000", kPairs, "  twenty " "0" "0"},
                      Case{"TenSixtySix", "1066", kPairs, "  ten " "  sixty " "6"},
                      Case{"ZeroTens", "1905", kPairs, "  nine teen " "0" "5"},
                      Case{"YearWithDecimals", "1987.5", kPairs,
                           "  nine teen " "  eighty " "7" " point" " " "5" " "},
                      Case{"LeadingZeroGoesFull", "0123", kPairs, "1" "  twenty " "3" " "},
                      Case{"ThreeDigits", "123", kPairs, "1" "  twenty " "3" " "},
                      Case{"HundredWhereTensAreZero", "105", kPairs, "1" " hundred " "5" " "},
                      Case{"FiveDigits", "12345", kPairs,
                           "  twelve " "  thousand " "3" "  fourty " "5" " "},
                      Case{"GroupedFour", "2,005", kPairs, "2" "  thousand " "5" " "},
                      Case{"JoinedStateGoesDigitByDigit", "555-1987", kPairs,
                           "5 5 5 " "- " "1 9 8 7 "},
                      Case{"AnyOtherModeIsPairs", "1987", {.numbers = 'X'},
                           "  nine teen " "  eighty " "7"}),
    case_name);

// Each digit is followed by a blank, except for a single digit that ends the text, which comes
// bare as in "x 7". A point is spoken as a word just when a digit follows: "2.5" has it, while
// "12." ends in the period symbol. The comma in "1,5" is an ordinary symbol.
INSTANTIATE_TEST_SUITE_P(
    DigitNumbers, NormalizeText,
    ::testing::Values(Case{"Decimal", "2.5", kDigits, "2 " " point " "5 "},
                      Case{"Comma", "1,5", kDigits, "1 " ", " "5 "},
                      Case{"Year", "1987", kDigits, "1 9 8 7 "},
                      Case{"SingleDigitAtEnd", "x 7", kDigits, "x" " " "7"},
                      Case{"PointWithoutDigit", "12.", kDigits, "1 2 " ". "}),
    case_name);

// Symbols by level, the repeat filter, and graphics in running text.
INSTANTIATE_TEST_SUITE_P(
    Symbols, NormalizeText,
    ::testing::Values(
        Case{"ExclamationAtAll", "Hi!", kFull, "Hi" "! "},
        Case{"DashAtAll", "a-b", kFull, "a" "- " "b"},
        Case{"DashAtSome", "a-b", {.level = kSymbolLevelSome}, "a" "- " "b"},
        Case{"DashAtNone", "a-b", {.level = kSymbolLevelNone}, "ab"},
        Case{"AngleBracketsAtMost", "<tag>", {.level = kSymbolLevelMost}, "tag"},
        Case{"AngleBracketsAtAll", "<tag>", kFull, "< " "tag" "> "},
        Case{"PeriodAtSome", "end.", {.level = kSymbolLevelSome}, "end"},
        Case{"DashesFilterThree", "-----------", kFull, "- - - "},
        Case{"DashesFilterFour", "-----------", {.filter = 4}, "- - - - "},
        Case{"DashesFilterAll", "-----------", {.filter = kRepeatFilterAll},
             "- - - - - - - - - - - "},
        Case{"BlankStartsNewRun", "---- ----", kFull, "- - - " " " "- - - "},
        Case{"DifferentSymbolsEachSpoken", "?!?", kFull, "? ! ? "},
        Case{"DecimalFraction", ".5", kFull, " point" " " "5" " "},
        Case{"DecimalFractionPeriodIgnored", ".5", {.level = kSymbolLevelSome}, "5"},
        Case{"GraphicsSilentInRunningText", "a\xCD\xCD\x01" "b", kFull, "ab"},
        Case{"DeleteIsPrintable", "a\x7F", kFull, "a" "\x7F "}),
    case_name);

// Capitals, acronyms and the repeated first letters of a word.
INSTANTIATE_TEST_SUITE_P(
    Capitals, NormalizeText,
    ::testing::Values(
        Case{"FullFirstCapital", "Hello", {.case_mode = kCaseFull}, "  cap  " "Hello"},
        Case{"FullInnerCapitals", "McDonald", {.case_mode = kCaseFull}, "  cap  cap  cap  " "McDonald"},
        Case{"FullOneInnerCapital", "iPod", {.case_mode = kCaseFull}, "  cap  cap  cap  " "iPod"},
        Case{"FullNoCapital", "hello", {.case_mode = kCaseFull}, "hello"},
        Case{"FullAllCapitals", "NASA", {.case_mode = kCaseFull}, "  cap  " "  cap  " "NASA"},
        Case{"FullSingleCapital", "A", {.case_mode = kCaseFull}, "  cap  " "A"},
        Case{"FullAcronymSpelled", "NASA", {.case_mode = kCaseFull, .acronyms = kAcronymsOn},
             "N A S A "},
        Case{"SpellModeNoAnnouncement", "Hello", {.case_mode = kCaseSpell}, "Hello"},
        Case{"SpellModeAcronymsOff", "NASA", {.case_mode = kCaseSpell}, "NASA"},
        Case{"OffAcronymsStillSpelled", "NASA", {.case_mode = kCaseOff, .acronyms = kAcronymsOn},
             "N A S A "},
        Case{"LetterRunFilterThree", "aaaaaa", kFull, "aaa"},
        Case{"LetterRunThenAcronym", "AAAAAB", {.case_mode = kCaseFull}, "AA" "  cap    cap  " "AB"},
        Case{"RunsInsideWordKept", "bookkeeper", kFull, "bookkeeper"},
        Case{"LetterRunCaseSensitive", "aAAa", kFull, "aAAa"},
        Case{"WordsSeparately", "Big DOG", {.case_mode = kCaseFull},
             "  cap  " "Big" " " "  cap    cap  " "DOG"}),
    case_name);

// The code page's accented letters are letters: in words at every level,
// capitals for the case rules, cut by the repeat filter. Octal escapes:
// "caf\202" is café, "\220COLE" ÉCOLE, "Z\201rich" Zürich.
INSTANTIATE_TEST_SUITE_P(
    AccentedLetters, NormalizeText,
    ::testing::Values(
        Case{"WordsAtAll", "caf\202 na\213ve Z\201rich", kFull, "caf\202 na\213ve Z\201rich"},
        Case{"WordsAtMost", "caf\202 na\213ve", {.level = kSymbolLevelMost}, "caf\202 na\213ve"},
        Case{"WordsAtSome", "caf\202 na\213ve", {.level = kSymbolLevelSome}, "caf\202 na\213ve"},
        Case{"WordsAtNone", "caf\202 na\213ve", {.level = kSymbolLevelNone}, "caf\202 na\213ve"},
        Case{"AcuteRowAtNone", "\245and\243", {.level = kSymbolLevelNone}, "\245and\243"},
        Case{"GraphicsBesideThemStillSilent", "\315caf\202\315", kFull, "caf\202"},
        Case{"FullAccentedCapitalFirst", "\220cole", {.case_mode = kCaseFull}, "  cap  " "\220cole"},
        Case{"FullAllCapitals", "\220COLE", {.case_mode = kCaseFull}, "  cap  " "  cap  " "\220COLE"},
        Case{"FullSmallAccentedIsNoCapital", "\202cole", {.case_mode = kCaseFull}, "\202cole"},
        Case{"AcronymSpelled", "\220COLE", {.case_mode = kCaseFull, .acronyms = kAcronymsOn},
             "\220 C O L E "},
        Case{"CapitalInside", "Z\232RICH", {.acronyms = kAcronymsOn}, "Z \232 R I C H "},
        Case{"RepeatFilter", "\202\202\202\202\202\202", kFull, "\202\202\202"}),
    case_name);

// Each blank of the input becomes as many blanks as the pause says, so runs multiply: two blanks
// at a pause of 2 give four. Blanks at the beginning and end are kept and lengthened in the same
// way.
INSTANTIATE_TEST_SUITE_P(
    Blanks, NormalizeText,
    ::testing::Values(Case{"PauseOne", "a b", kFull, "a b"},
                      Case{"PauseThree", "a b", {.pause = 3}, "a   b"},
                      Case{"RunTimesPause", "a  b", {.pause = 2}, "a    b"},
                      Case{"LeadingAndTrailing", " a ", {.pause = 2}, "  a  "}),
    case_name);
// clang-format on

TEST(NormalizeTextLetters, FilterAllKeepsEightyLetters) {
    // Even with the filter at all, a run stops at 80: the 81st letter is dropped.
    const std::string eighty(80, 'z');
    EXPECT_EQ(normalize_plain(eighty, {.filter = kRepeatFilterAll}), eighty);
    EXPECT_EQ(normalize_plain(eighty + "z", {.filter = kRepeatFilterAll}), eighty);
    // The limit counts symbols, not bytes: 80 of the 81 signs are spoken, each with a blank after
    // it, which makes 160 bytes.
    EXPECT_EQ(normalize_plain(std::string(81, '='), {.filter = kRepeatFilterAll}).size(), 160u);
}

TEST(NormalizeTextMenus, MenuOpenSilencesMixedCaseAnnouncementsOnly) {
    auto text = std::make_unique<TextState>();
    // With no menu open the same settings give "  cap  Hello", as the row FullFirstCapital shows.
    text->menu_open = kFlagOn;
    const SettingsBlock settings = testing::settings_with({.case_mode = kCaseFull});
    EXPECT_EQ(normalize_plain(*text, "Hello", settings), "Hello");
    // A word all in capitals keeps its two announcements with the menu open, so the flag must not
    // be taken as a switch for the whole case mode.
    EXPECT_EQ(normalize_plain(*text, "NASA", settings), "  cap    cap  NASA");
}

TEST(NormalizeTextWordEcho, CapitalWordInWordsModeIsMarkedNotAnnounced) {
    auto text = std::make_unique<TextState>();
    // Not const, since the echo mode changes halfway through. Full case mode and acronyms are both
    // on, so an all-capital word would normally be spelled out letter by letter.
    SettingsBlock settings =
        testing::settings_with({.case_mode = kCaseFull, .acronyms = kAcronymsOn});
    settings.general.keyboard_echo_mode = kKeyboardEchoWords;
    // The marker starts at 1 and the capital word turns it into 3. The text itself stays plain,
    // with neither an announcement nor spelling, so the marker is the one trace of the capitals.
    text->word_echo_marker = 1;
    EXPECT_EQ(normalize_plain(*text, "USA", settings), "USA");
    EXPECT_EQ(text->word_echo_marker, 3);

    // In characters mode the word is an ordinary acronym.
    settings.general.keyboard_echo_mode = kKeyboardEchoCharacters;
    // The call above left 3 here. Setting 1 again lets the last check show that characters mode
    // does not touch the marker.
    text->word_echo_marker = 1;
    EXPECT_EQ(normalize_plain(*text, "USA", settings), "U S A ");
    EXPECT_EQ(text->word_echo_marker, 1);
}

TEST(NormalizeTextGraphics, AnnouncedUpToTheFilterWhenAskedFor) {
    auto text = std::make_unique<TextState>();
    const SettingsBlock settings = testing::settings_with({});
    // Five graphics give three announcements, because the default repeat filter of three counts
    // them as it counts symbols.
    text->graphic_announce_flag = kFlagOn;
    EXPECT_EQ(normalize_plain(*text, "\xCD\xCD\xCD\xCD\xCD", settings),
              " graphic "
              " graphic "
              " graphic ");

    // The same text and settings again, so the flag alone decides between three announcements and
    // silence.
    text->graphic_announce_flag = 0;
    EXPECT_EQ(normalize_plain(*text, "\xCD\xCD\xCD\xCD\xCD", settings), "");
}

// speak_text tells a single character that produced a special form by the
// handled flag.
TEST(NormalizeTextGraphics, SingleGraphicIsHandledOnlyWhenAnnounced) {
    auto text = std::make_unique<TextState>();
    const SettingsBlock settings = testing::settings_with({});
    text->graphic_announce_flag = kFlagOn;
    // Cleared before each of the three calls, so that a nonzero value can only come from the call
    // that follows.
    text->handled_flag = 0;
    EXPECT_EQ(normalize_plain(*text, "\xB3", settings), " graphic ");
    EXPECT_NE(text->handled_flag, 0);

    text->graphic_announce_flag = 0;
    text->handled_flag = 0;
    // A silent graphic gives an empty text and leaves the flag at zero, so it can be told apart
    // from one that was announced.
    EXPECT_EQ(normalize_plain(*text, "\xB3", settings), "");
    EXPECT_EQ(text->handled_flag, 0);

    // Announcing is on again, to show that the flag reports a special form that was produced and
    // not merely that one was asked for: a plain letter leaves it at zero.
    text->graphic_announce_flag = kFlagOn;
    text->handled_flag = 0;
    EXPECT_EQ(normalize_plain(*text, "x", settings), "x");
    EXPECT_EQ(text->handled_flag, 0);
}

TEST(NormalizeTextRange, EndsWithTwoZerosAndLeavesStartPastTheText) {
    auto text = std::make_unique<TextState>();
    const std::string input = "Hi there";
    // Filled with a visible sign first, so that the zeros found after the text must have been
    // written by the normaliser and were not there before.
    text->speech_buffer.fill('#');
    const std::string got = normalize_plain(*text, input, initial_settings());
    EXPECT_EQ(got, "Hi there");
    // "Hi there" takes positions 0 to 7, so 8 and 9 are the two closing zeros. A single zero would
    // leave '#' in position 9.
    EXPECT_EQ(text->speech_buffer[8], 0);
    EXPECT_EQ(text->speech_buffer[9], 0);
    // text_end is the address of the last character, so a start beyond it means that the whole
    // range was consumed. A caller that wants to speak the same text again has to set the range
    // anew.
    EXPECT_GT(text->range.text_start, text->range.text_end);
    EXPECT_EQ(text->number_state, 0);
}

TEST(NormalizeTextRange, EmptyRangeGivesEmptyText) {
    auto text = std::make_unique<TextState>();
    // Without the fill, zeros already in the buffer could pass for the terminators. An empty range
    // still has to write both, at positions 0 and 1.
    text->speech_buffer.fill('#');
    EXPECT_EQ(normalize_plain(*text, "", initial_settings()), "");
    EXPECT_EQ(text->speech_buffer[0], 0);
    EXPECT_EQ(text->speech_buffer[1], 0);
}

// Video memory: characters every second byte, attributes between them.
TEST(NormalizeTextScreen, ReadsCellsWithStrideTwo) {
    auto memory = std::make_unique<pc::Memory>();
    auto text = std::make_unique<TextState>();
    const std::string line = "Cat 1987. NASA!";
    const uint32_t first = testing::put_on_screen(*memory, line);
    // The end is the cell of the last character: 15 characters put it at first + 28. Using 2 *
    // line.size() would take in one cell too many.
    set_memory_range(text->range, *memory, first, first + 2 * (line.size() - 1), kStrideCells);
    normalize_text(*text, testing::settings_with({.case_mode = kCaseFull}));
    // One line takes the number, capital and symbol rules through screen memory together. If the
    // stride were lost anywhere, for instance while looking ahead for the digits of 1987 or the
    // end of NASA, attribute bytes would break up the word or number.
    EXPECT_EQ(testing::spoken(*text),
              "  cap  Cat"
              " "
              "1"
              "  thousand "
              "9"
              " hundred "
              "  eighty "
              "7"
              " "
              ". "
              " "
              "  cap    cap  NASA"
              "! ");
    // One stride past the last character: 15 characters of two bytes each, so first + 30. The
    // start moves by whole cells, not by bytes.
    EXPECT_EQ(text->range.text_start, first + 2 * line.size());
}

// The range ends inside what the screen shows; nothing beyond it is read.
TEST(NormalizeTextScreen, NumbersStopAtTheEndOfTheRange) {
    auto memory = std::make_unique<pc::Memory>();
    auto text = std::make_unique<TextState>();
    // Cells 0 to 7 hold 1, 2, the point, 5, a blank, 1, 2 and 3. The calls below end the range at
    // different cells while the screen stays the same.
    const uint32_t first = testing::put_on_screen(*memory, "12.5 123");
    // last_cell is the index of the last cell that belongs to the range, so 2 takes in three
    // characters. The range is set on every call because normalize_text leaves text_start past the
    // end.
    const auto speak = [&](uint32_t last_cell, const Reading& reading) {
        set_memory_range(text->range, *memory, first, first + 2 * last_cell, kStrideCells);
        normalize_text(*text, testing::settings_with(reading));
        return testing::spoken(*text);
    };
    // The 5 in the next cell is outside the range, so the point has no digit after it and is
    // spoken as a period. Looking one cell too far would give " point " instead.
    EXPECT_EQ(speak(2, kDigits),
              "1 2 "
              ". ");  // "12." of "12.5"
    // Full numbers need the same restraint: the number ends at twelve and the point becomes a
    // symbol.
    EXPECT_EQ(speak(2, kFull),
              "  twelve "
              ". ");
    // The range ends on the 2, so the point after it is not spoken at all.
    EXPECT_EQ(speak(1, kFull), "  twelve ");  // "12" of "12.5"
    EXPECT_EQ(speak(0, kDigits), "1");        // a digit ending the range
    // The range ends on the 2 of 123, so the last number is twelve and not one hundred twenty
    // three. The two blanks before it are the one that closes the decimals and the one from the
    // screen.
    EXPECT_EQ(speak(6, kFull),
              "  twelve "
              " point"
              " "
              "5"
              " "
              " "
              "  twelve ");
}

// The stride is a property of the range and is not worked out from the address, so a range set
// with the plain stride over screen memory takes in three bytes here instead of two characters.
// The text still comes out as "ab" because graphics are not announced in a new TextState.
TEST(NormalizeTextScreen, PlainStrideOverVideoMemoryReadsAttributesToo) {
    auto memory = std::make_unique<pc::Memory>();
    auto text = std::make_unique<TextState>();
    const uint32_t first = testing::put_on_screen(*memory, "ab");
    // 'a', 0x07, 'b': the attribute is a control code, silent in running text.
    set_memory_range(text->range, *memory, first, first + 2, kStridePlain);
    normalize_text(*text, initial_settings());
    EXPECT_EQ(testing::spoken(*text), "ab");
}

}  // namespace
}  // namespace controller
