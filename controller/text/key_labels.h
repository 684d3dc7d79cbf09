#pragma once
// Key labels: for each key code, whether the key is named when pressed and
// the name spoken for it. The code is the character for ordinary keys and the
// scan code for keys whose character is 0 (extended keys).

#include <cstdint>

namespace controller {

inline constexpr int kKeyLabelCount = 241;  // key codes 0..240

struct KeyLabel {
    // Set: the key is named when pressed (speak-key) and its label ends a
    // typed word in word echo. Clear: named only in help mode.
    uint8_t flag = 0;
    const char* label = nullptr;  // nullptr: the key has no label
};

// The entry for a key code. Codes above 240 have no entry; they read as an
// unlabelled key with a clear flag.
KeyLabel key_label(uint8_t code);

}  // namespace controller
