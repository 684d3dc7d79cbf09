// The pronunciation dictionary: where rules are tried, which rule wins, and
// how the store fills, erases and refuses.

#include "controller/text/dictionary.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "tests/controller/text/text_test_support.h"

namespace controller {
namespace {

using testing::bytes;
using testing::normalize_plain;
using testing::Reading;
using testing::settings_with;
using testing::visible;

// Adds the rules in the order given to a new TextState, so the first one lands in slot 0 and is
// tried first. EXPECT rather than ASSERT, since ASSERT needs a function that returns void; a
// refused rule is reported and the state comes back without it.
std::unique_ptr<TextState> with_rules(std::initializer_list<std::string_view> rules) {
    auto text = std::make_unique<TextState>();
    for (std::string_view rule : rules)
        EXPECT_EQ(dictionary_add(text->dictionary, bytes(rule)), DictionaryAdd::kStored) << rule;
    return text;
}

// The stored bytes of a slot, delimiters included but without the terminator: "/cat/kat/" reads
// back as nine of the ten bytes it takes. Copying from begin to end keeps a code 0 inside the
// rule, where a C string would stop.
std::string rule_in_slot(const Dictionary& dictionary, uint16_t slot) {
    const auto rule = dictionary_rule(dictionary, slot);
    return std::string(rule.begin(), rule.end());
}

// A row's rules are added in array order, which the two rows on the first rule winning depend on.
// A row with code 0 in a text has to give its string_view a length, as construction from a literal
// stops at the first zero.
struct Replacement {
    std::string_view name;
    std::array<std::string_view, 2> rules;  // an empty one is not added
    std::string_view input;
    Reading reading;
    std::string_view expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Replacement. Without it a failure would show the struct by its raw bytes.
void PrintTo(const Replacement& c, std::ostream* out) {
    *out << c.name;
}

class DictionaryReplacement : public ::testing::TestWithParam<Replacement> {};

TEST_P(DictionaryReplacement, InNormalisedText) {
    const Replacement& c = GetParam();
    // A new state per row, so that no rule or flag left by one row can reach the next.
    auto text = std::make_unique<TextState>();
    for (std::string_view rule : c.rules) {
        // An array element the row leaves out is an empty string_view; adding it would give
        // kNotARule and stop the test.
        if (!rule.empty()) {
            ASSERT_EQ(dictionary_add(text->dictionary, bytes(rule)), DictionaryAdd::kStored);
        }
    }
    const std::string got = normalize_plain(*text, c.input, settings_with(c.reading));
    EXPECT_EQ(got, c.expected) << "   got " << visible(got) << "\nwanted " << visible(c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rules, DictionaryReplacement,
    ::testing::Values(
        Replacement{"WordStart", {"/cat/kat/"}, "Cat", {}, "KAT"},
        Replacement{"WordStartWithCapitalAnnounced", {"/cat/kat/"}, "Cat", {.case_mode = kCaseFull},
                    "  cap  KAT"},
        Replacement{"RestOfWordUnchanged", {"/cat/kat/"}, "category", {}, "KATegory"},
        Replacement{"OnlyAtWordStart", {"/cat/kat/"}, "concat", {}, "concat"},
        Replacement{"NoBoundaryNeededAfter", {"/cat/kat/"}, "cat.", {}, "KAT" ". "},
        Replacement{"FirstRuleWinsNotLongest", {"/cat/kat/", "/category/klass/"}, "category", {},
                    "KATegory"},
        Replacement{"FirstRuleWinsOtherOrder", {"/category/klass/", "/cat/kat/"}, "category", {},
                    "KLASS"},
        Replacement{"AcrossBlank", {"/new york/noo york/"}, "New York City", {},
                    "NOO YORK" " " "City"},
        Replacement{"PatternLongerThanText", {"/cats/katz/"}, "cat", {}, "cat"},
        Replacement{"SymbolsBeforeTheFilter", {"/--/dash/"}, "a----b", {}, "a" "DASH" "DASH" "b"},
        Replacement{"SymbolRunThenFilter", {"/-=/is/"}, "-=----", {}, "IS" "- - - "},
        Replacement{"NumberStart", {"/911/nine one one/"}, "911", {}, "NINE ONE ONE"},
        Replacement{"DigitItem", {"/3/three/"}, "123", {.numbers = kNumbersDigits},
                    "1 " "2 " "THREE" " "},
        Replacement{"AcronymsSpelledWithoutLookUp", {"/nasa/nassa/"}, "NASA",
                    {.acronyms = kAcronymsOn}, "N A S A "},
        // Octal escapes: "caf\202" is café, "\220" É.
        Replacement{"AccentedPatternInAnyCase", {"/caf\202/kafay/"}, "CAF\220 caf\202s", {},
                    "KAFAY" " " "KAFAYs"},
        Replacement{"AccentedReplacementInCapitals", {"/ecole/\202cole/"}, "ecole", {},
                    "\220COLE"},
        Replacement{"OtherDelimiter", {"#a/b#a or b#"}, "a/b", {}, "A OR B"},
        Replacement{"ControlCharactersInTheReplacementAreBlanks",
                    {"/esc/\x1B[1m\x05" "7V\rx/"}, "esc", {}, " [1M 7V X"},
        Replacement{"ControlCodeAtLevelAll", {std::string_view("/\0/ /", 5), {}},
                    std::string_view("a\0b", 3), {}, "a" " " "b"}),
    [](const ::testing::TestParamInfo<Replacement>& info) { return std::string(info.param.name); });
// clang-format on

TEST(DictionarySwitch, OffNoReplacementsOnAgainSameRules) {
    auto text = with_rules({"/cat/kat/"});
    const SettingsBlock settings = initial_settings();
    // Switching off leaves the rules stored, so the old rule works again below without a new
    // dictionary_add. The rows above never touch the switch: a new TextState has it on.
    text->dictionary.dictionary_switch = 0;
    EXPECT_EQ(normalize_plain(*text, "cat", settings), "cat");
    text->dictionary.dictionary_switch = kFlagOn;
    EXPECT_EQ(normalize_plain(*text, "cat", settings), "KAT");
}

TEST(DictionaryMatch, SetsHandledFlagAndMatchEndWithStride) {
    auto memory = std::make_unique<pc::Memory>();
    auto text = with_rules({"/ab/x/"});
    const uint32_t first = testing::put_on_screen(*memory, "zabz");
    // The characters lie two bytes apart: z at first, a at first + 2, b at first + 4, z at first +
    // 6. The end of a range is the address of its last character, not one past it.
    set_memory_range(text->range, *memory, first, first + 6, kStrideCells);

    EXPECT_TRUE(dictionary_match(*text, first + 2));
    EXPECT_NE(text->handled_flag, 0);
    // The cell after the b: two characters of two bytes each from first + 2. Counting one byte a
    // character would give first + 4.
    EXPECT_EQ(text->dictionary.match_end, first + 6);
    EXPECT_EQ(text->dictionary.replacement_length, 1);
    EXPECT_EQ(text->dictionary.replacement[0], 'X');

    // The match above left the flag set, so the zero below shows that a failed match clears it.
    EXPECT_FALSE(dictionary_match(*text, first));
    EXPECT_EQ(text->handled_flag, 0);

    // The range ends on the 'a': the pattern cannot be completed.
    text->range.text_end = first + 2;
    // The b is still in memory at first + 4 but lies past text_end, so it must not be read, though
    // the same address matched with the longer range.
    EXPECT_FALSE(dictionary_match(*text, first + 2));
}

TEST(DictionaryStore, StoresUpperCaseUpToTheThirdDelimiter) {
    Dictionary dictionary;
    // The third slash closes the rule; " and more" is neither stored nor counted.
    EXPECT_EQ(dictionary_add(dictionary, bytes("/cat/kat/ and more")), DictionaryAdd::kStored);
    EXPECT_EQ(rule_in_slot(dictionary, 0), "/CAT/KAT/");
    EXPECT_EQ(dictionary.rule_text_used, 10);  // nine characters and the terminator
    EXPECT_EQ(dictionary.rule_text[9], 0);
    EXPECT_EQ(dictionary.rule_count, 1);
}

TEST(DictionaryStore, RefusesTextsThatAreNotRules) {
    Dictionary dictionary;
    // In order: nothing at all, a lone delimiter, two delimiters where three are needed, a 'c'
    // taken as delimiter that never comes again, and three delimiters around an empty pattern.
    for (std::string_view text :
         {std::string_view(""), std::string_view("\r"), std::string_view("/cat/kat"),
          std::string_view("cat"), std::string_view("//kat/")}) {
        EXPECT_EQ(dictionary_add(dictionary, bytes(text)), DictionaryAdd::kNotARule)
            << visible(text);
    }
    // 304 characters with all three delimiters in place, so the length alone gets it refused. The
    // exact limit is not pinned here.
    const std::string too_long = "/" + std::string(300, 'a') + "/b/";
    EXPECT_EQ(dictionary_add(dictionary, bytes(too_long)), DictionaryAdd::kNotARule);
    EXPECT_EQ(dictionary.rule_count, 0);
    EXPECT_EQ(dictionary.rule_text_used, 0);
    EXPECT_EQ(dictionary.dictionary_full, 0);
}

// A zero-filled work buffer ends a rule whose delimiter is code 0.
TEST(DictionaryStore, CodeZeroDelimiterEndsAtTheFollowingZeros) {
    auto text = std::make_unique<TextState>();
    // The length of 8 is needed because the text starts with a zero: delimiter, "cat", then four
    // zeros.
    const std::string typed("\0cat\0\0\0\0", 8);
    EXPECT_EQ(dictionary_add(text->dictionary, bytes(typed)), DictionaryAdd::kStored);
    // The second and third delimiters are the first two of the four zeros, so the replacement
    // between them is empty and the last two zeros are dropped.
    EXPECT_EQ(rule_in_slot(text->dictionary, 0), std::string("\0CAT\0\0", 6));
    // An empty replacement removes the word: "a cat" leaves the a and its blank.
    EXPECT_EQ(normalize_plain(*text, "a cat", initial_settings()),
              "a"
              " ");
}

TEST(DictionaryStore, ExactlyFullThenNoRoom) {
    Dictionary dictionary;
    // Sixteen bytes a rule with its terminator: 256 of them fill the 4096.
    const std::string rule = "/abcdefghij/xy/";
    // 255 rules take 4080 bytes, which leaves exactly the 16 that one more needs.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(dictionary_add(dictionary, bytes(rule)), DictionaryAdd::kStored);
    EXPECT_EQ(dictionary.dictionary_full, 0);
    EXPECT_EQ(dictionary_add(dictionary, bytes(rule)), DictionaryAdd::kStored);
    EXPECT_EQ(dictionary.rule_text_used, 4096);
    // The flag comes with the add that takes the last byte, not with the first refusal after it.
    EXPECT_NE(dictionary.dictionary_full, 0);
    EXPECT_EQ(dictionary_add(dictionary, bytes("/a/b/")), DictionaryAdd::kNoRoom);
    EXPECT_EQ(dictionary.rule_count, 256);

    // Clearing has to drop the full flag together with the counters; the next rule then goes into
    // slot 0 again.
    dictionary_clear(dictionary);
    EXPECT_EQ(dictionary.rule_count, 0);
    EXPECT_EQ(dictionary.rule_text_used, 0);
    EXPECT_EQ(dictionary.dictionary_full, 0);
    EXPECT_EQ(dictionary_add(dictionary, bytes("/a/b/")), DictionaryAdd::kStored);
    EXPECT_EQ(rule_in_slot(dictionary, 0), "/A/B/");
}

TEST(DictionaryStore, RuleThatDoesNotFitLeavesTheStoreAsItWas) {
    Dictionary dictionary;
    const std::string rule = "/abcdefghij/xy/";  // 16 bytes
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(dictionary_add(dictionary, bytes(rule)), DictionaryAdd::kStored);
    // 4080 used; 17 more would pass 4096.
    EXPECT_EQ(dictionary_add(dictionary, bytes("/abcdefghijk/xy/")), DictionaryAdd::kNoRoom);
    EXPECT_EQ(dictionary.rule_text_used, 4080);
    EXPECT_EQ(dictionary.rule_count, 255);
    // A refusal for size does not mark the store full: 16 bytes are still free, and the test
    // before this one shows that a 16-byte rule fits there.
    EXPECT_EQ(dictionary.dictionary_full, 0);
}

TEST(DictionaryErase, ByPatternInAnyCaseNotByRuleText) {
    auto text = with_rules({"/cat/kat/", "/dog/dawg/"});
    Dictionary& dictionary = text->dictionary;
    // The argument is compared with the whole pattern, so the rule text with its delimiters, a
    // beginning such as CA and a longer word such as CATS all find nothing.
    EXPECT_FALSE(dictionary_erase(dictionary, bytes("/cat/kat/")));
    EXPECT_FALSE(dictionary_erase(dictionary, bytes("CA")));
    EXPECT_FALSE(dictionary_erase(dictionary, bytes("CATS")));
    EXPECT_TRUE(dictionary_erase(dictionary, bytes("CAT")));
    EXPECT_EQ(normalize_plain(*text, "cat dog", initial_settings()),
              "cat"
              " "
              "DAWG");
    // A slot below the highest is emptied; the count keeps it.
    EXPECT_EQ(dictionary.rule_count, 2);
    EXPECT_TRUE(dictionary_rule(dictionary, 0).empty());
    // The emptied slot no longer matches, so erasing the same pattern twice fails the second time.
    EXPECT_FALSE(dictionary_erase(dictionary, bytes("cat")));
}

TEST(DictionaryErase, HighestSlotGivesItsTextBackButNotItsCount) {
    auto text = with_rules({"/cat/kat/", "/dog/dawg/"});
    Dictionary& dictionary = text->dictionary;
    // Read before the erase, to check afterwards that the freed place is used again.
    const uint16_t dog_offset = dictionary.rule_table[1];
    EXPECT_TRUE(dictionary_erase(dictionary, bytes("dog")));
    EXPECT_EQ(dictionary.rule_count, 1);
    EXPECT_EQ(dictionary.rule_text_free, dog_offset);
    // rule_text_used stays at 21, ten bytes for the cat rule and eleven for the dog rule, although
    // rule_count and rule_text_free both went back.
    EXPECT_EQ(dictionary.rule_text_used, 10 + 11);

    EXPECT_EQ(dictionary_add(dictionary, bytes("/cow/kau/")), DictionaryAdd::kStored);
    EXPECT_EQ(dictionary.rule_table[1], dog_offset);
    // The new rule lies where the dog rule was, yet its ten bytes are added on top of the old 21,
    // giving 31.
    EXPECT_EQ(dictionary.rule_text_used, 10 + 11 + 10);
    EXPECT_EQ(rule_in_slot(dictionary, 1), "/COW/KAU/");
    EXPECT_EQ(normalize_plain(*text, "cow", initial_settings()), "KAU");
}

}  // namespace
}  // namespace controller
