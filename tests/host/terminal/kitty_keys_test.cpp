// Key events from a terminal speaking the kitty keyboard protocol, as the
// PC keyboard's makes and breaks.

#include "host/terminal/kitty_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// Feeds terminal bytes to a KittyDecoder and compares the events, written out by describe(), with
// a line of text: "+a" is a make, "-a" a break. The decoder keeps two things between calls, an
// unfinished sequence and the keys now held, and the later tests check each of them across several
// calls.
struct Case {
    const char* what;
    std::string bytes;
    std::string events;
};

TEST(KittyKeys, PressesAndReleasesArePcMakesAndBreaks) {
    // In "\x1b[97;2:3u" 97 is the key, 2 is one more than the modifier bits (here Shift, 1), and 3
    // after the colon marks a release, 2 a repeat. Lock states count as well: 65 is 1 + 64 for
    // Caps Lock.
    const std::vector<Case> cases = {
        {"a letter", "\x1b[97u\x1b[97;1:3u", "+a -a"},
        {"Shift+A: the shift key is its own event",
         "\x1b[57441;2u\x1b[97;2u\x1b[97;2:3u\x1b[57441;1:3u", "+Shift +a -a -Shift"},
        {"Alt alone", "\x1b[57443;3u\x1b[57443;1:3u", "+Alt -Alt"},
        {"Shift+Space", "\x1b[57441;2u\x1b[32;2u\x1b[32;2:3u\x1b[57441;1:3u",
         "+Shift +Space -Space -Shift"},
        {"the YARO key held with keypad 8", "\x1b[57399u\x1b[57407u\x1b[57407;1:3u\x1b[57399;1:3u",
         "+KP0 +KP8 -KP8 -KP0"},
        {"the keypad without NumLock is the same keys",
         "\x1b[57425u\x1b[57419u\x1b[57419;1:3u\x1b[57425;1:3u", "+KP0 +KP8 -KP8 -KP0"},
        {"grey Up apart from keypad 8", "\x1b[1;1A\x1b[1;1:3A", "+Up -Up"},
        {"keypad Enter apart from Enter", "\x1b[57414u\x1b[57414;1:3u\x1b[13u\x1b[13;1:3u",
         "+KPEnter -KPEnter +Enter -Enter"},
        {"right Ctrl and Alt", "\x1b[57448;5u\x1b[57449;7u\x1b[57449;5:3u\x1b[57448;1:3u",
         "+RCtrl +RAlt -RAlt -RCtrl"},
        {"Ctrl+/", "\x1b[57442;5u\x1b[47;5u\x1b[47;5:3u\x1b[57442;1:3u", "+Ctrl +/ -/ -Ctrl"},
        {"repeats are the PC keyboard's own",
         "\x1b[57401u\x1b[57401;1:2u\x1b[57401;1:2u\x1b[57401;1:3u", "+KP2 -KP2"},
        {"function keys, both forms", "\x1b[P\x1b[1;1:3P\x1b[13~\x1b[13;1:3~\x1b[24~\x1b[24;1:3~",
         "+F1 -F1 +F3 -F3 +F12 -F12"},
        {"editing keys", "\x1b[2~\x1b[2;1:3~\x1b[3~\x1b[3;1:3~\x1b[5~\x1b[5;1:3~\x1b[H\x1b[1;1:3H",
         "+Ins -Ins +Del -Del +PgUp -PgUp +Home -Home"},
        {"lock keys", "\x1b[57358u\x1b[57358;65:3u\x1b[57360u\x1b[57360;129:3u",
         "+CapsLock -CapsLock +NumLock -NumLock"},
        {"a release never pressed is dropped", "\x1b[98;1:3u", ""},
        {"a layout's letter by the US key at its place", "\x1b[252:220:91u\x1b[252:220:91;1:3u",
         "+[ -["},
        {"answers to queries are not keys", "\x1b[?15u\x1b[?62;c", ""},
        {"pasted text is typed", "\x1b[200~Hi\x1b[201~", "+Shift +h -h -Shift +i -i"},
        {"Ctrl+Alt+End ends yaro", "\x1b[57442;5u\x1b[57443;7u\x1b[1;7F", "+Ctrl +Alt quit"},
    };
    for (const Case& c : cases) {
        // A fresh decoder for each case, since the last one leaves Ctrl and Alt held.
        KittyDecoder decoder;
        EXPECT_EQ(describe(decoder.feed(c.bytes)), c.events) << c.what;
    }
}

TEST(KittyKeys, ASequenceSplitAcrossReadsWaitsForItsEnd) {
    KittyDecoder decoder;
    EXPECT_EQ(describe(decoder.feed("\x1b[574")), "");
    // "574" from the read before joins "01" to make 57401, keypad 2. The ESC at the end is kept
    // back, as it may be the Escape key or the start of a sequence.
    EXPECT_EQ(describe(decoder.feed("01u\x1b")), "+KP2");
    EXPECT_TRUE(decoder.escape_waiting());
    EXPECT_EQ(describe(decoder.feed("[57401;1:3u")), "-KP2");
}

TEST(KittyKeys, WhatIsHeldComesUpAtTheEnd) {
    KittyDecoder decoder;
    decoder.feed("\x1b[57399u\x1b[57441;2u");
    // The last key pressed comes up first: Shift went down after keypad 0, so it is released
    // before it.
    EXPECT_EQ(describe(decoder.release_all()), "-Shift -KP0");
    // The first call emptied the list of held keys, so a second one sends no breaks twice.
    EXPECT_EQ(describe(decoder.release_all()), "");
}

}  // namespace
}  // namespace host
