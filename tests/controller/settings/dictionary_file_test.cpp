// The dictionary file's lines as rules, and the file a save writes.

#include "controller/settings/dictionary_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace controller {
namespace {

// Feeds a whole file; returns the rules loaded, in slot order, and whether
// the reader wanted more.
std::vector<std::string> load(Dictionary& dictionary, const std::string& file, bool* wanted_more = nullptr) {
    DictionaryLine line;
    bool more = true;
    // The reader's answer is checked after every byte, so the byte that makes it refuse is the
    // last one passed. Running out of bytes sends no end signal, which is why a last line without
    // its line end adds no rule.
    for (size_t i = 0; i < file.size() && more; ++i)
        more = dictionary_take_byte(dictionary, line, static_cast<uint8_t>(file[i]));
    if (wanted_more) *wanted_more = more;
    std::vector<std::string> rules;
    for (uint16_t slot = 0; slot < dictionary.rule_count; ++slot) {
        auto rule = dictionary_rule(dictionary, slot);
        // Slots with no rule text are left out, so the result can be shorter than rule_count.
        if (!rule.empty()) rules.emplace_back(rule.begin(), rule.end());
    }
    return rules;
}

std::vector<std::string> load(const std::string& file) {
    // A new dictionary for each call keeps the rules of one table row out of the next.
    Dictionary dictionary;
    return load(dictionary, file);
}

std::string image_of(const Dictionary& dictionary) {
    std::array<uint8_t, kDictionaryFileMaxSize> image;
    const size_t length = dictionary_image(dictionary, image);
    // Only the first length bytes were written; the rest of the buffer is uninitialised and must
    // not be compared.
    return std::string(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
}

TEST(DictionaryFile, LinesBecomeRules) {
    const std::string long_pattern(300, 'a');
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> rules;
    };
    // The limit is 255 characters a line. With 300 letters in the pattern, the second delimiter
    // lies beyond it and the rule is lost, yet the next line still loads. The longest rule is 1 +
    // 251 + 3 = 255 characters.
    const Case cases[] = {
        {"CR LF and the final Ctrl-Z", "/cat/kat/\r\n/dog/dawg/\r\n\x1A", {"/CAT/KAT/", "/DOG/DAWG/"}},
        {"LF only", "/cat/kat/\n/dog/dawg/\n", {"/CAT/KAT/", "/DOG/DAWG/"}},
        {"a last line without its line end", "/cat/kat/\r\n/dog/dawg/", {"/CAT/KAT/"}},
        {"what follows the third delimiter", "/cat/kat/ as in category\r\n", {"/CAT/KAT/"}},
        {"empty lines and lines that are no rules are passed over",
         "\r\n\n/cat/kat/\r\nnot a rule\r\n/x/\r\n//empty pattern/\r\n/dog/dawg/\r\n",
         {"/CAT/KAT/", "/DOG/DAWG/"}},
        {"a CR alone is part of the line", "/cat/kat/\r\r\n", {"/CAT/KAT/"}},
        {"a line longer than 255 whose rule is in the first 255",
         "/cat/kat/" + long_pattern + "\r\n/dog/dawg/\r\n", {"/CAT/KAT/", "/DOG/DAWG/"}},
        {"a line longer than 255 whose rule is not", "/" + long_pattern + "/x/\r\n/dog/dawg/\r\n", {"/DOG/DAWG/"}},
        {"the longest rule that fits", "/" + std::string(251, 'b') + "/c/\n", {"/" + std::string(251, 'B') + "/C/"}},
    };
    for (const Case& c : cases) EXPECT_EQ(load(c.file), c.rules) << c.what;
}

TEST(DictionaryFile, LoadingStopsAtTheFirstRuleThatDoesNotFit) {
    // 100-byte rules: 40 of them fill 4000 of the 4096 bytes, the 41st does not fit.
    const std::string rule = "/" + std::string(95, 'p') + "/r/";
    std::string file;
    for (int i = 0; i < 41; ++i) file += rule + "\r\n";
    // 96 bytes are left and this rule needs 6, so its absence shows that the refusal ended the
    // load.
    file += "/a/b/\r\n";  // would fit, but loading has stopped
    Dictionary dictionary;
    bool wanted_more = true;
    const std::vector<std::string> rules = load(dictionary, file, &wanted_more);
    EXPECT_EQ(rules.size(), 40u);
    EXPECT_FALSE(wanted_more);
}

TEST(DictionaryFile, FullDictionaryStopsTheRead) {
    // A rule that takes the store's last byte sets the full flag: nothing
    // after it is read.
    const std::string big = "/" + std::string(251, 'p') + "/r/";  // 256 bytes stored
    std::string file;
    // 16 * 256 = 4096: here the last rule is stored and ends exactly at the store's end, whereas a
    // 41st rule of 100 bytes is refused.
    for (int i = 0; i < 16; ++i) file += big + "\n";
    file += "/a/b/\n";
    Dictionary dictionary;
    bool wanted_more = true;
    EXPECT_EQ(load(dictionary, file, &wanted_more).size(), 16u);
    EXPECT_FALSE(wanted_more);
    EXPECT_NE(dictionary.dictionary_full, 0);
}

TEST(DictionaryFile, SaveWritesRulesInSlotOrderWithCrLfAndCtrlZ) {
    Dictionary dictionary;
    EXPECT_EQ(image_of(dictionary), "\x1A");
    load(dictionary, "/cat/kat/\n/owl/hoot/\n/dog/dawg/\n");
    // The pattern is given without delimiters and in capitals, as loading stored it. Erasing the
    // middle rule shows that the image closes the gap.
    const uint8_t owl[] = {'O', 'W', 'L'};
    ASSERT_TRUE(dictionary_erase(dictionary, owl));
    EXPECT_EQ(image_of(dictionary), "/CAT/KAT/\r\n/DOG/DAWG/\r\n\x1A");

    // What is saved loads back as the same rules.
    Dictionary again;
    EXPECT_EQ(load(again, image_of(dictionary)), (std::vector<std::string>{"/CAT/KAT/", "/DOG/DAWG/"}));
}

TEST(DictionaryFile, ImageOfAFullStoreFitsItsBuffer) {
    Dictionary dictionary;
    std::string file;
    // A pattern cannot be empty, so four characters is the shortest rule. Letters repeat after 26
    // lines, and repeated rules still take slots of their own.
    for (int i = 0; i < 1000; ++i) {
        file += '/';
        file += static_cast<char>('a' + i % 26);
        file += "//\n";
    }
    load(dictionary, file);
    ASSERT_EQ(dictionary.rule_count, 819);  // 5 bytes each: 4096 / 5
    // Each rule is written as 4 characters plus CR LF, then one Ctrl-Z: 819 * 6 + 1 = 4915 bytes,
    // more than the store itself holds. The shortest rules give the largest image.
    EXPECT_EQ(image_of(dictionary).size(), 819u * 6 + 1);
}

}  // namespace
}  // namespace controller
