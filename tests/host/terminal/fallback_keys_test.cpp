// Key presses from a terminal that reports only what keys type, as the
// PC keyboard's makes and breaks, and the fallback scheme's latches.

#include "host/terminal/fallback_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// One input and what it must decode to. In events, + is a key going down, - the key coming up, = a
// character entered by its code, and quit the request to end the program.
struct Case {
    const char* what;
    std::string bytes;
    std::string events;
};

// Each case gets its own decoder, so a latch or a half-read sequence cannot carry over into the
// next one. The bytes go in as a single read.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        FallbackDecoder decoder;
        EXPECT_EQ(describe(decoder.feed(c.bytes)), c.events) << c.what;
    }
}

// Each character brings its own modifiers and lets them go again, so "!?" presses Shift twice. A
// control byte is the letter's place in the alphabet: 0x03 is Ctrl+c. é has no key and becomes its
// code page 437 value, 0x82; a character outside that page yields nothing.
TEST(FallbackKeys, TypedCharactersAreTheirKeys) {
    check({
        {"letters and digits", "a1", "+a -a +1 -1"},
        {"a capital with Shift", "A", "+Shift +a -a -Shift"},
        {"punctuation with Shift", "!?", "+Shift +1 -1 -Shift +Shift +/ -/ -Shift"},
        {"Enter, Tab, Backspace", "\r\t\x7f", "+Enter -Enter +Tab -Tab +Backspace -Backspace"},
        {"Ctrl and a letter", "\x03", "+Ctrl +c -c -Ctrl"},
        {"Ctrl+/ (the menu)", "\x1f", "+Ctrl +/ -/ -Ctrl"},
        {"Alt and a letter", "\x1bx", "+Alt +x -x -Alt"},
        {"a character the PC types with Alt and the keypad", "\xC3\xA9", "=0x0082"},
        {"a character the PC does not have", "\xE4\xB8\xAD", ""},
    });
}

// The modifier number is 1 plus Shift 1, Alt 2 and Ctrl 4: 5 is Ctrl, 4 is Alt+Shift, 7 is
// Ctrl+Alt. Modifiers come up in the reverse of the order they went down. Inside a paste the code
// of keypad 0 must not set the latch, so only the a remains.
TEST(FallbackKeys, SequencesAreTheirKeysWithTheirModifiers) {
    check({
        {"cursor keys, both modes", "\x1b[A\x1bOB", "+Up -Up +Down -Down"},
        {"Ctrl+Right", "\x1b[1;5C", "+Ctrl +Right -Right -Ctrl"},
        {"Shift+Tab", "\x1b[Z", "+Shift +Tab -Tab -Shift"},
        {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         "+Ins -Ins +Del -Del +PgUp -PgUp +PgDn -PgDn"},
        {"function keys", "\x1bOP\x1b[15~\x1b[24~", "+F1 -F1 +F5 -F5 +F12 -F12"},
        {"the console's F1", "\x1b[[A", "+F1 -F1"},
        {"Alt+Shift+F1 where the terminal reports it", "\x1b[1;4P",
         "+Alt +Shift +F1 -F1 -Shift -Alt"},
        {"Alt and a keypad key", "\x1b\x1bOr", "+Alt +KP2 -KP2 -Alt"},
        {"Shift+Space from modifyOtherKeys", "\x1b[27;2;32~", "+Shift +Space -Space -Shift"},
        {"Ctrl+Enter in the CSI u form", "\x1b[13;5u", "+Ctrl +Enter -Enter -Ctrl"},
        {"Ctrl+Alt+End ends yaro", "\x1b[1;7F", "quit"},
        {"answers to queries are not keys", "\x1b[?62;c", ""},
        {"pasted text is text, keypad codes and all", "\x1b[200~a\x1bOp\x1b[201~", "+a -a"},
    });
}

// The final letters p to y stand for the digits 0 to 9, so r is 2 and y is 9.
TEST(FallbackKeys, TheKeypadInApplicationModeIsThePcsKeypad) {
    check({
        {"next line", "\x1bOr", "+KP2 -KP2"},
        {"the other keypad keys", "\x1bOq\x1bOu\x1bOy\x1bOn\x1bOk\x1bOm\x1bOM",
         "+KP1 -KP1 +KP5 -KP5 +KP9 -KP9 +KP. -KP. +KP+ -KP+ +KP- -KP- +KPEnter -KPEnter"},
        {"keypad * is Alt alone", "\x1bOj", "+Alt -Alt"},
    });
}

// KP0 goes down before the next key and comes up after that key's last break, so its modifiers are
// enclosed as well. A second keypad 0 uses up the latch without another key.
TEST(FallbackKeys, KeypadZeroLatchesTheYaroKeyOverTheNextKey) {
    check({
        {"say line: YARO+keypad 8", "\x1bOp\x1bOx", "+KP0 +KP8 -KP8 -KP0"},
        {"YARO+I", "\x1bOpi", "+KP0 +i -i -KP0"},
        {"the latch holds over the whole key, modifiers and all", "\x1bOp\x1b[1;5C",
         "+KP0 +Ctrl +Right -Right -Ctrl -KP0"},
        {"pressed twice: down and up alone", "\x1bOp\x1bOp", "+KP0 -KP0"},
        {"and afterwards keys are plain again", "\x1bOp\x1bOxa", "+KP0 +KP8 -KP8 -KP0 +a -a"},
    });
    // The latch outlasts the call to feed that set it, and the next whole key clears it.
    FallbackDecoder decoder;
    decoder.feed("\x1bOp");
    EXPECT_TRUE(decoder.yaro_latched());
    decoder.feed("\x1bOx");
    EXPECT_FALSE(decoder.yaro_latched());
}

// The prefix produces no events of its own; it changes the meaning of the next key. Case counts: n
// is Num Lock, N adds Shift. Function keys gain Alt+Shift. The prefix does not use up the YARO
// latch, so in the last case KP0 encloses the whole result.
TEST(FallbackKeys, KeypadSlashStartsAKeyTheTerminalCannotSend) {
    check({
        {"Shift+Space: the home-row layer", "\x1bOo ", "+Shift +Space -Space -Shift"},
        {"Caps Lock", "\x1bOoc", "+CapsLock -CapsLock"},
        {"Num Lock", "\x1bOon", "+NumLock -NumLock"},
        {"Shift+Num Lock", "\x1bOoN", "+Shift +NumLock -NumLock -Shift"},
        {"Scroll Lock", "\x1bOos", "+ScrollLock -ScrollLock"},
        {"PrtSc", "\x1bOop", "+PrtSc -PrtSc"},
        {"Alt+Shift+F1: removal", "\x1bOo\x1bOP", "+Alt +Shift +F1 -F1 -Shift -Alt"},
        {"Alt+Shift+F2 from the console", "\x1bOo\x1b[[B", "+Alt +Shift +F2 -F2 -Shift -Alt"},
        {"keypad / itself", "\x1bOo\x1bOo", "+KP/ -KP/"},
        {"keypad * itself", "\x1bOo\x1bOj", "+KP* -KP*"},
        {"Q ends yaro", "\x1bOoq", "quit"},
        {"any other key is itself", "\x1bOoa", "+a -a"},
        {"with the YARO key latched", "\x1bOp\x1bOo ", "+KP0 +Shift +Space -Space -Shift -KP0"},
    });
}

// One decoder serves all the steps, so each flush must leave nothing behind for the next.
TEST(FallbackKeys, ALoneEscIsTheEscKeyOnceNothingFollows) {
    FallbackDecoder decoder;
    EXPECT_EQ(describe(decoder.feed("\x1b")), "");
    // An Esc may be the start of a sequence, so it is held back; the caller learns of it here and
    // calls flush_escape when no more input comes.
    EXPECT_TRUE(decoder.escape_waiting());
    EXPECT_EQ(describe(decoder.flush_escape()), "+Esc -Esc");
    // Two are still ambiguous: they may begin Alt with a keypad key, as in "\x1b\x1bOr".
    EXPECT_EQ(describe(decoder.feed("\x1b\x1b")), "");
    EXPECT_EQ(describe(decoder.flush_escape()), "+Alt +Esc -Esc -Alt");
    // A sequence split across reads is one key.
    EXPECT_EQ(describe(decoder.feed("\x1bO")), "");
    EXPECT_EQ(describe(decoder.feed("r")), "+KP2 -KP2");
}

}  // namespace
}  // namespace host
