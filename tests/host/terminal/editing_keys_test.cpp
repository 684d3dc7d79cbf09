// The terminal's editing keys reach the program: typed alone they go with
// Alt held, which the key map hands on as the key; with a modifier or the
// YARO key down, and the keypad's own keys, they stay as they were typed.

#include "host/terminal/editing_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/fallback_keys.h"
#include "host/terminal/kitty_keys.h"

namespace host {
namespace {

struct Case {
    const char* what;
    std::string bytes;
    std::string events;
};

TEST(EditingKeys, FallbackEditingKeysGoWithAlt) {
    const std::vector<Case> cases{
        {"Delete", "\x1b[3~", "+Alt +Del -Del -Alt"},
        {"Insert", "\x1b[2~", "+Alt +Ins -Ins -Alt"},
        {"Home and End (CSI letters)", "\x1b[H\x1b[F", "+Alt +Home -Home -Alt +Alt +End -End -Alt"},
        {"Home and End (CSI 1~, 4~)", "\x1b[1~\x1b[4~",
         "+Alt +Home -Home -Alt +Alt +End -End -Alt"},
        {"Page Up and Down", "\x1b[5~\x1b[6~", "+Alt +PgUp -PgUp -Alt +Alt +PgDn -PgDn -Alt"},
        {"Ctrl+Home keeps Ctrl alone", "\x1b[1;5H", "+Ctrl +Home -Home -Ctrl"},
        {"Shift+End", "\x1b[1;2F", "+Shift +End -End -Shift"},
        {"Alt+Delete (Esc, Delete)", "\x1b\x1b[3~", "+Alt +Del -Del -Alt"},
        {"the arrows stay", "\x1b[A", "+Up -Up"},
        {"keypad . (application keypad) stays", "\x1bOn", "+KP. -KP."},
        {"keypad 7 stays", "\x1bOw", "+KP7 -KP7"},
        {"keypad 0, then Home: the YARO key's chord", "\x1bOp\x1b[H", "+KP0 +Home -Home -KP0"},
    };
    for (const Case& c : cases) {
        FallbackDecoder decoder;
        EditingKeys editing;
        EXPECT_EQ(describe(editing.filter(decoder.feed(c.bytes))), c.events) << c.what;
    }
}

TEST(EditingKeys, KittyEditingKeysGoWithAltUntilTheyComeUp) {
    KittyDecoder decoder;
    EditingKeys editing;
    auto feed = [&](std::string bytes) { return describe(editing.filter(decoder.feed(bytes))); };
    // Delete down, held, up: Alt goes down before it and up after it.
    EXPECT_EQ(feed("\x1b[3~"), "+Alt +Del");
    EXPECT_EQ(feed("\x1b[3;1:2~"), "");
    EXPECT_EQ(feed("\x1b[3;1:3~"), "-Del -Alt");
    // The keypad's Delete is the screen reader's.
    EXPECT_EQ(feed("\x1b[57426u\x1b[57426;1:3u"), "+KP. -KP.");
    // Ctrl held: Ctrl+Home as typed.
    EXPECT_EQ(feed("\x1b[57442u\x1b[1;5H\x1b[1;5:3H\x1b[57442;5:3u"), "+Ctrl +Home -Home -Ctrl");
    // Home alone again after Ctrl came up.
    EXPECT_EQ(feed("\x1b[H\x1b[1;1:3H"), "+Alt +Home -Home -Alt");
}

}  // namespace
}  // namespace host
