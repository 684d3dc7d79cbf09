/*
 * Builds the table of spoken key names at compile time and answers lookups from it. Bare flags are
 * laid down first, then runs of labels overwrite whole entries, so the order of the two passes
 * decides the final flags. Character codes and scan codes share one index, which is why escape
 * stands at both 1 and 27.
 */
#include "controller/text/key_labels.h"

#include <array>
#include <initializer_list>

namespace controller {

namespace {

using KeyLabelTable = std::array<KeyLabel, kKeyLabelCount>;

// Puts labels on consecutive codes from `first` on, all with the same flag.
constexpr void label_run(KeyLabelTable& table, int first, uint8_t flag,
                         std::initializer_list<const char*> labels) {
    // Replaces the whole entry, so a flag set earlier is lost when the run passes 0. An index past
    // 240 fails the build, because the table is evaluated as a constant.
    for (const char* label : labels) table[first++] = {flag, label};
}

constexpr void flag_run(KeyLabelTable& table, int first, int last) {
    for (int code = first; code <= last; ++code) table[code].flag = 1;
}

constexpr KeyLabelTable build_key_labels() {
    KeyLabelTable table{};

    // Keys without a label that still count as named: they end a typed word.
    flag_run(table, 33, 53);  // those of 33..53 that get no label below
    flag_run(table, 57, 57);
    flag_run(table, 74, 74);
    flag_run(table, 76, 76);
    flag_run(table, 78, 78);
    flag_run(table, 134, 232);

    label_run(table, 1, 0, {"escape"});
    // store_control_name uses the labels of 9, 13 and 27 without a null check, so these three must
    // keep one.
    label_run(table, 9, 1, {"tab"});
    label_run(table, 13, 0, {"return", "backspace", "backtab"});
    label_run(table, 16, 0, {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"});
    label_run(table, 27, 1, {"escape"});
    label_run(table, 28, 0, {"enter", "control", "a", "s", "d"});
    label_run(table, 33, 1, {"f", "g", "h", "j", "k", "l"});
    // Clears the flag that the run 33..53 gave code 42.
    label_run(table, 42, 0, {"shift"});
    label_run(table, 44, 1, {"z", "x", "c", "v", "b", "n", "m"});
    label_run(table, 54, 0, {"shift", "print screen", "alt"});
    label_run(table, 58, 1, {"caps lock"});

    // F1..F10 plain (59), with Shift (84), Ctrl (94) and Alt (104).
    const std::initializer_list<const char*> function_keys = {"f1", "f2", "f3", "f4", "f5",
                                                              "f6", "f7", "f8", "f9", "f ten"};
    // Ten codes a run: with Ctrl, f6 is 94 + 5 = 99.
    label_run(table, 59, 1, function_keys);
    label_run(table, 84, 1, function_keys);
    label_run(table, 94, 1, function_keys);
    label_run(table, 104, 1, function_keys);

    label_run(table, 69, 1, {"num lock", "scroll lock", "home"});
    label_run(table, 72, 0, {"up"});
    label_run(table, 73, 1, {"page up"});
    label_run(table, 75, 0, {"left"});
    label_run(table, 77, 0, {"right"});
    label_run(table, 79, 1, {"end"});
    label_run(table, 80, 0, {"down"});
    label_run(table, 81, 1, {"page down", "insert"});
    label_run(table, 83, 0, {"deh leat"});
    label_run(table, 114, 1, {"print screen"});
    label_run(table, 115, 0, {"left", "right"});
    label_run(table, 117, 1, {"end", "page down", "home"});
    label_run(table, 120, 1,
              {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "zero",
               "minus", "equal", "page up", "page down"});
    // Fills 233..240, the end of the table; a ninth label would not compile.
    label_run(table, 233, 1, {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"});
    return table;
}

constexpr KeyLabelTable kKeyLabels = build_key_labels();

}  // namespace

// Codes 241..255 fit the parameter but not the table. For a null label speak_key stays silent,
// even in help mode.
KeyLabel key_label(uint8_t code) {
    if (code >= kKeyLabelCount) return {};
    return kKeyLabels[code];
}

}  // namespace controller
