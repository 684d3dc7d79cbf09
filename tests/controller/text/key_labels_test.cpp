/*
 * Checks the label and flag that key_label returns for each of the 256 one-byte codes. A map of
 * expected entries splits the codes in two: the first test walks the map and wants the exact text
 * and flag, the second walks the codes the map leaves out and wants no label, with the flag set
 * just in listed ranges. A label added, removed or moved in the table therefore needs the same
 * change in the map, or one of the two tests fails.
 */
#include "controller/text/key_labels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace controller {
namespace {

// Every labelled entry, index by index.
const std::map<int, std::pair<std::string, int>> kLabelled = {
    {1, {"escape", 0}},
    {9, {"tab", 1}},
    {13, {"return", 0}},
    {14, {"backspace", 0}},
    {15, {"backtab", 0}},
    {16, {"q", 0}},
    {17, {"w", 0}},
    {18, {"e", 0}},
    {19, {"r", 0}},
    {20, {"t", 0}},
    {21, {"y", 0}},
    {22, {"u", 0}},
    {23, {"i", 0}},
    {24, {"o", 0}},
    {25, {"p", 0}},
    {27, {"escape", 1}},
    {28, {"enter", 0}},
    {29, {"control", 0}},
    {30, {"a", 0}},
    {31, {"s", 0}},
    {32, {"d", 0}},
    {33, {"f", 1}},
    {34, {"g", 1}},
    {35, {"h", 1}},
    {36, {"j", 1}},
    {37, {"k", 1}},
    {38, {"l", 1}},
    {42, {"shift", 0}},
    {54, {"shift", 0}},
    {44, {"z", 1}},
    {45, {"x", 1}},
    {46, {"c", 1}},
    {47, {"v", 1}},
    {48, {"b", 1}},
    {49, {"n", 1}},
    {50, {"m", 1}},
    {55, {"print screen", 0}},
    {56, {"alt", 0}},
    {58, {"caps lock", 1}},
    {59, {"f1", 1}},
    {60, {"f2", 1}},
    {61, {"f3", 1}},
    {62, {"f4", 1}},
    {63, {"f5", 1}},
    {64, {"f6", 1}},
    {65, {"f7", 1}},
    {66, {"f8", 1}},
    {67, {"f9", 1}},
    {68, {"f ten", 1}},
    {69, {"num lock", 1}},
    {70, {"scroll lock", 1}},
    {71, {"home", 1}},
    {72, {"up", 0}},
    {73, {"page up", 1}},
    {75, {"left", 0}},
    {77, {"right", 0}},
    {79, {"end", 1}},
    {80, {"down", 0}},
    {81, {"page down", 1}},
    {82, {"insert", 1}},
    {83, {"deh leat", 0}},
    // Function keys with Shift, Ctrl and Alt.
    {84, {"f1", 1}},
    {85, {"f2", 1}},
    {86, {"f3", 1}},
    {87, {"f4", 1}},
    {88, {"f5", 1}},
    {89, {"f6", 1}},
    {90, {"f7", 1}},
    {91, {"f8", 1}},
    {92, {"f9", 1}},
    {93, {"f ten", 1}},
    {94, {"f1", 1}},
    {95, {"f2", 1}},
    {96, {"f3", 1}},
    {97, {"f4", 1}},
    {98, {"f5", 1}},
    {99, {"f6", 1}},
    {100, {"f7", 1}},
    {101, {"f8", 1}},
    {102, {"f9", 1}},
    {103, {"f ten", 1}},
    {104, {"f1", 1}},
    {105, {"f2", 1}},
    {106, {"f3", 1}},
    {107, {"f4", 1}},
    {108, {"f5", 1}},
    {109, {"f6", 1}},
    {110, {"f7", 1}},
    {111, {"f8", 1}},
    {112, {"f9", 1}},
    {113, {"f ten", 1}},
    {114, {"print screen", 1}},
    {115, {"left", 0}},
    {116, {"right", 0}},
    {117, {"end", 1}},
    {118, {"page down", 1}},
    {119, {"home", 1}},
    {120, {"one", 1}},
    {121, {"two", 1}},
    {122, {"three", 1}},
    {123, {"four", 1}},
    {124, {"five", 1}},
    {125, {"six", 1}},
    {126, {"seven", 1}},
    {127, {"eight", 1}},
    {128, {"nine", 1}},
    {129, {"zero", 1}},
    {130, {"minus", 1}},
    {131, {"equal", 1}},
    {132, {"page up", 1}},
    {133, {"page down", 1}},
    {233, {"f1", 1}},
    {234, {"f2", 1}},
    {235, {"f3", 1}},
    {236, {"f4", 1}},
    {237, {"f5", 1}},
    {238, {"f6", 1}},
    {239, {"f7", 1}},
    {240, {"f8", 1}},
};

TEST(KeyLabels, LabelledKeysHaveTheirTextAndFlag) {
    for (const auto& [code, expected] : kLabelled) {
        KeyLabel entry = key_label(static_cast<uint8_t>(code));
        // ASSERT, because building a std::string from a null pointer in the next check is
        // undefined. The first missing label ends the test, so later codes go unchecked until it
        // is there.
        ASSERT_NE(entry.label, nullptr) << "code " << code;
        EXPECT_EQ(std::string(entry.label), expected.first) << "code " << code;
        // The flag goes with the code and not with the text: "escape" has 0 at code 1 and 1 at
        // code 27.
        EXPECT_EQ(entry.flag, expected.second) << "code " << code;
    }
}

TEST(KeyLabels, UnlabelledKeysAreNamedOnlyInTheListedRanges) {
    // Codes whose flag is 1 although they have no label. The first range also covers labelled
    // codes such as 33, but the loop skips those before it asks.
    auto named = [](int code) {
        return (code >= 33 && code <= 53) || code == 57 || code == 74 || code == 76 || code == 78 ||
               (code >= 134 && code <= 232);
    };
    // An int counter, as a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code <= 255; ++code) {
        if (kLabelled.count(code)) continue;
        KeyLabel entry = key_label(static_cast<uint8_t>(code));
        // The message is built only when the check fails, and then the label is not null, so
        // streaming it is well defined.
        EXPECT_EQ(entry.label, nullptr) << "code " << code << " has \"" << entry.label << '"';
        // Beyond the table's 241 entries nothing is named.
        EXPECT_EQ(entry.flag, code <= 240 && named(code) ? 1 : 0) << "code " << code;
    }
}

}  // namespace
}  // namespace controller
