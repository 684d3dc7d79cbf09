// Speaking a text range and a typed key, as the synthesizer on COM1 receives
// it: flow control and the key that cuts an utterance short, the mute, the
// raised voice of capitals, and which keys are heard in and out of help mode.

#include "controller/text/speak_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "controller/core/resident.h"
#include "pc/bios_keyboard.h"
#include "synth/synthesizer.h"
#include "tests/controller/booted_pc.h"
#include "tests/controller/synth_output.h"

namespace controller {
namespace {

// Drives speak_text, speak_key and send_speech_buffer on a booted PC and compares the bytes
// reaching the synthesizer with exact strings. A test typically builds a SpeakingPc, adjusts the
// resident's state, selects the channel's voice so that no voice commands get mixed into the
// result, stores a text and speaks it. Events in mid-utterance come from the idle watch's
// callback, which runs while the speaking call is still waiting. kSilence is what interruptible
// speech sends first: 0x18, 37 blanks and a carriage return, 39 bytes in all.
const std::string kSilence = "\x18" + std::string(37, ' ') + "\r";
// A BIOS key word: scan code 0x1E in the high byte, the character 0x61, 'a', in the low byte.
constexpr pc::KeyWord kKeyA = 0x1E61;

// A PC with the synthesizer on COM1 and a resident controller that has
// opened the link; what start-up sent is forgotten.
struct SpeakingPc {
    // The order counts: the machine is booted before the link is opened, and start-up output has
    // to arrive before forget() can drop it. A byte still on its way would otherwise turn up in
    // the first received() of a test.
    explicit SpeakingPc(size_t synth_buffer = 256)
        : synth(machine, 1, synth::SynthesizerOptions{synth_buffer, pc::kClocksPerTick / 8}) {
        testing::boot(machine, watch, true);
        EXPECT_NE(synth_start(resident, 0), 0);
        settle();
        synth.forget();
    }

    void settle() { testing::settle(machine, synth); }
    std::string received() { return testing::take_received(machine, synth); }
    std::vector<std::string> spoken() { return testing::take_spoken(machine, synth); }

    // The range is given a span over kept, not over the argument, so a caller may pass a
    // temporary. A second call overwrites kept and with it the bytes an earlier span pointed to.
    void set_plain(const std::string& text) {
        kept = text;
        set_plain_text(
            resident.text.range,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kept.data()), kept.size()));
    }
    // Makes the channel's voice the one last sent, so that selecting it
    // sends nothing.
    void select(int channel) {
        voice_select(resident, channel);
        // Taking the bytes out here keeps the voice commands out of the test's own result.
        received();
    }
    bool key_in_buffer(pc::KeyWord key) const { return pc::peek_key(machine.memory) == key; }

    // Members are constructed in this order and destroyed in reverse: synth, code and resident are
    // built on machine, and resident also on code, so machine has to stay first and resident after
    // code.
    pc::Machine machine;
    testing::IdleWatch watch;
    synth::Synthesizer synth;
    pc::CodeArea code{machine.natives, pc::FarPtr{testing::kProgramSegment, 0x8000}, 0x1000};
    Resident resident{machine, code, testing::kProgramSegment, testing::kPsp};
    std::string kept;
};

// 20 times 20 characters, 400 bytes, more than either synthesizer buffer used here (64 and 256).
// It holds only small letters and blanks, so it goes out unchanged and the tests can compare it
// byte for byte.
const std::string kLongText = [] {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "the quick brown fox ";
    return text;
}();

TEST(SendSpeechBuffer,
     KeyPressedWhileHeldStopsAnInterruptibleUtteranceAtOnceWithoutCarriageReturn) {
    // A small buffer makes the synthesizer hold the line early in the text,
    // but not yet in the silence before it.
    SpeakingPc pc(64);
    pc.select(kChannelSpeechPad);
    pc.set_plain(kLongText);
    // The synthesizer's count keeps running, so the start of the text is the present count plus
    // the 39 bytes of silence still to come.
    const uint64_t text_starts = pc.synth.bytes_received() + kSilence.size();
    uint64_t bytes_when_pressed = 0;
    // Called while speak_text waits. The zero test on bytes_when_pressed makes this a single key
    // press, at the first hold that falls inside the text.
    pc.watch.each = [&](pc::Machine& machine) {
        if (pc.resident.serial.hold_flag && bytes_when_pressed == 0 &&
            pc.synth.bytes_received() > text_starts) {
            pc::store_key(machine.memory, kKeyA);
            bytes_when_pressed = pc.synth.bytes_received();
        }
    };
    speak_text(pc.resident, kChannelSpeechPad, 1);
    // The lambda refers to locals that are destroyed before pc, so it must not stay installed.
    pc.watch.each = nullptr;

    ASSERT_NE(bytes_when_pressed, 0u) << "the synthesizer never held the line";
    std::string sent = pc.received();
    ASSERT_TRUE(sent.starts_with(kSilence));
    std::string text = sent.substr(kSilence.size());
    // A true prefix shows two things: nothing was altered or skipped before the cut, and no
    // carriage return followed, since kLongText contains none.
    EXPECT_TRUE(kLongText.starts_with(text)) << text;
    EXPECT_LT(text.size(), kLongText.size());
    // Only what the UART already held (its holding and shift registers)
    // follows the key.
    EXPECT_LE(pc.synth.bytes_received(), bytes_when_pressed + 2);
    // Text that never got its carriage return does not count as spoken.
    EXPECT_TRUE(pc.spoken().empty());
    // The buffer is given up after the cut; a length left standing would describe speech that is
    // no longer wanted.
    EXPECT_EQ(pc.resident.text.speech_length, 0);
    EXPECT_TRUE(pc.key_in_buffer(kKeyA)) << "the key belongs to the application";
}

// With 0 as the last argument the key changes nothing: no silence goes out first, all 400
// characters and the carriage return arrive, and the key stays in the buffer. No lost bytes means
// the sender really paused while the line was held, not that it ran on into a full 64-byte buffer.
TEST(SendSpeechBuffer, UninterruptibleUtteranceWaitsForXonAndEndsWhateverIsWaiting) {
    SpeakingPc pc(64);
    pc.select(kChannelSpeechPad);
    pc.set_plain(kLongText);
    bool held = false;
    pc.watch.each = [&](pc::Machine& machine) {
        if (pc.resident.serial.hold_flag && !held) {
            held = true;
            pc::store_key(machine.memory, kKeyA);
        }
    };
    speak_text(pc.resident, kChannelSpeechPad, 0);
    pc.watch.each = nullptr;

    EXPECT_TRUE(held);
    EXPECT_EQ(pc.received(), kLongText + "\r");
    EXPECT_EQ(pc.synth.bytes_lost(), 0u);
    EXPECT_TRUE(pc.key_in_buffer(kKeyA));
}

// Speech is switched off from the idle callback once 10 bytes of the text have arrived. Even an
// uninterruptible utterance has to notice this between bytes, so the result is at least 10
// characters and less than 400, with nothing after them.
TEST(SendSpeechBuffer, SpeechSwitchedOffMidUtteranceDropsTheRestAndTheCarriageReturn) {
    SpeakingPc pc;
    pc.select(kChannelSpeechPad);
    pc.set_plain(kLongText);
    const uint64_t before = pc.synth.bytes_received();
    pc.watch.each = [&](pc::Machine&) {
        if (pc.synth.bytes_received() >= before + 10) pc.resident.synth.speech_on = 0;
    };
    speak_text(pc.resident, kChannelSpeechPad, 0);
    pc.watch.each = nullptr;

    std::string sent = pc.received();
    EXPECT_TRUE(kLongText.starts_with(sent)) << sent;
    EXPECT_GE(sent.size(), 10u);
    EXPECT_LT(sent.size(), kLongText.size());
    EXPECT_TRUE(pc.spoken().empty());
    EXPECT_EQ(pc.resident.text.speech_length, 0);
}

TEST(SendSpeechBuffer, WithoutALengthSendsUpToTheFirstZeroAndSkipsCode255) {
    SpeakingPc pc;
    pc.select(kChannelSpeechPad);
    // The literal is split after \xFF because a hex escape takes in every hex digit that follows
    // it, and c is one.
    const std::string stored =
        "ab\xFF"
        "c\0zz";
    std::copy(stored.begin(), stored.end(), pc.resident.text.speech_buffer.begin());
    pc.resident.text.speech_length = 0;
    send_speech_buffer(pc.resident, 0);
    EXPECT_EQ(pc.received(), "abc\r");
}

// The key is already waiting when speech begins, so the silence still goes out but the text stops
// before its first byte. The capital cases add that the raised voice's commands are held back too,
// leaving no voice change to undo.
TEST(SpeakText, InterruptibleWithAKeyWaitingSendsOnlyTheSilence) {
    struct Case {
        const char* what;
        std::string text;
        uint8_t word_echo_marker;
    };
    const Case cases[] = {
        {"words", "hello world", 0},
        {"one letter", "x", 0},
        {"one capital", "A", 0},
        {"a typed word in capitals", "HELLO", 1},
    };
    for (const Case& c : cases) {
        SpeakingPc pc;
        // Together with word_echo_marker this makes the text count as a typed word, which matters
        // for the case in capitals.
        pc.resident.settings.general.keyboard_echo_mode = kKeyboardEchoWords;
        pc.select(kChannelKeyboard);
        pc.set_plain(c.text);
        pc.resident.text.word_echo_marker = c.word_echo_marker;
        pc::store_key(pc.machine.memory, kKeyA);
        speak_text(pc.resident, kChannelKeyboard, 1);
        EXPECT_EQ(pc.received(), kSilence) << c.what;
        EXPECT_TRUE(pc.key_in_buffer(kKeyA)) << c.what;
    }
}

// The call asks for interruptible speech, but no_interrupt_mode overrides it: the 39 bytes of
// silence are left out and the waiting key does not stop the text.
TEST(SpeakText, QuietModeMakesInterruptibleSpeechWaitNeitherSilencingNorGivingWayToAKey) {
    SpeakingPc pc;
    pc.select(kChannelSpeechPad);
    pc.set_plain("hello world");
    pc.resident.modes.no_interrupt_mode = kFlagOn;
    pc::store_key(pc.machine.memory, kKeyA);
    speak_text(pc.resident, kChannelSpeechPad, 1);
    EXPECT_EQ(pc.received(), "hello world\r");
}

TEST(SpeakText, CapitalsGoOutInTheRaisedVoiceWhichIsPutBackAfterwards) {
    // A voice change is 0x05, a number and a letter for each value that differs, closed by one
    // carriage return. Volume also rises by 3: 12 goes out as 15V and 9 as 12V, each put back
    // afterwards. At 15 it stays where it is, so only the pitch is sent. The expected strings are
    // split after \x05 because the digits that follow would be read as part of the escape.
    struct Case {
        const char* what;
        std::string text;
        uint16_t volume;
        uint8_t word_echo_marker;
        std::string expected;
    };
    // Pitch 8 is sent as 24; raised by 3 it is 11, sent as 33.
    const Case cases[] = {
        {"a single capital at volume 12", "A", 12, 0,
         "\x05"
         "15V"
         "\x05"
         "33P\r"
         "A\r"
         "\x05"
         "12V"
         "\x05"
         "24P\r"},
        {"a single capital at volume 9", "Q", 9, 0,
         "\x05"
         "12V"
         "\x05"
         "33P\r"
         "Q\r"
         "\x05"
         "9V"
         "\x05"
         "24P\r"},
        {"a single capital at volume 15", "Z", 15, 0,
         "\x05"
         "33P\r"
         "Z\r"
         "\x05"
         "24P\r"},
        {"a typed word in capitals", "OK", 12, 1,
         "\x05"
         "15V"
         "\x05"
         "33P\r"
         "OK\r"
         "\x05"
         "12V"
         "\x05"
         "24P\r"},
        {"the code page's capital E with acute", "\x90", 12, 0,
         "\x05"
         "15V"
         "\x05"
         "33P\r"
         "\x90\r"
         "\x05"
         "12V"
         "\x05"
         "24P\r"},
        {"a typed word in the code page's capitals",
         "\x90"
         "COLE",
         12, 1,
         "\x05"
         "15V"
         "\x05"
         "33P\r"
         "\x90"
         "COLE\r"
         "\x05"
         "12V"
         "\x05"
         "24P\r"},
    };
    for (const Case& c : cases) {
        SpeakingPc pc;
        pc.resident.settings.general.keyboard_echo_mode = kKeyboardEchoWords;
        // Set before select(), so that this volume is the one last sent and the capital's change
        // is measured from it.
        pc.resident.synth.keyboard_voice.volume = static_cast<uint8_t>(c.volume);
        pc.select(kChannelKeyboard);
        pc.set_plain(c.text);
        pc.resident.text.word_echo_marker = c.word_echo_marker;
        speak_text(pc.resident, kChannelKeyboard, 0);
        EXPECT_EQ(pc.received(), c.expected) << c.what;
        // The record of the last voice sent must agree with the synthesizer again, or the next
        // selection would leave out a command it needs.
        EXPECT_EQ(pc.resident.synth.last_sent_voice, pc.resident.synth.keyboard_voice) << c.what;
    }
}

TEST(SpeakText, CapitalsStayInTheNormalVoiceWithCaseModeOff) {
    SpeakingPc pc;
    pc.resident.settings.reading.case_mode = kCaseOff;
    pc.select(kChannelSpeechPad);
    pc.set_plain("A");
    speak_text(pc.resident, kChannelSpeechPad, 0);
    EXPECT_EQ(pc.received(), "A\r");
}

// A character spoken alone is never dropped by the symbol level: the semicolon is sent even at
// kSymbolLevelNone. With the phonetic flag on, b becomes "baker" padded to eight characters, and
// 0xB3 gets its decimal code, 179.
TEST(SpeakText, SingleCharactersHaveTheirOwnForms) {
    struct Case {
        std::string text;
        uint8_t level;
        uint8_t phonetic;
        std::string expected;
    };
    const Case cases[] = {
        {" ", kSymbolLevelAll, 0, " space \r"},
        {" ", kSymbolLevelNone, 0, " space \r"},
        {"\xB3", kSymbolLevelAll, 0, " graphic\r"},
        {"\xB3", kSymbolLevelAll, kFlagOn, " graphic 179\r"},
        {";", kSymbolLevelNone, 0, ";\r"},
        {"b", kSymbolLevelAll, kFlagOn, "baker   \r"},
        {"\x82", kSymbolLevelNone, 0, "\x82\r"},       // é, a letter at every level
        {"\x82", kSymbolLevelAll, kFlagOn, "\x82\r"},  // without a phonetic word
        {"\x9B", kSymbolLevelAll, 0, " graphic\r"},    // the cent sign
    };
    for (const Case& c : cases) {
        SpeakingPc pc;
        pc.resident.settings.general.symbol_level = c.level;
        pc.resident.text.phonetic_flag = c.phonetic;
        pc.select(kChannelSpeechPad);
        pc.set_plain(c.text);
        speak_text(pc.resident, kChannelSpeechPad, 0);
        EXPECT_EQ(pc.received(), c.expected) << "'" << c.text << "' at level " << int{c.level};
    }
}

// Each character ends with its own carriage return. The raised voice wraps B alone and is put back
// before the next character, and code 1 is sent as " graphic " with a trailing blank, unlike a
// graphic spoken alone.
TEST(SpeakText, SpellingSendsEachCharacterAsAnUtteranceOfItsOwn) {
    SpeakingPc pc;
    pc.resident.text.spell_flag = kFlagOn;
    pc.select(kChannelSpeechPad);
    pc.set_plain("aB\x01");
    speak_text(pc.resident, kChannelSpeechPad, 0);
    EXPECT_EQ(pc.received(),
              "a\r"
              "\x05"
              "15V"
              "\x05"
              "33P\r"
              "B\r"
              "\x05"
              "12V"
              "\x05"
              "24P\r"
              " graphic \r");
}

// Interruptible speech is asked for, yet not even the silence goes out.
TEST(SpeakText, NothingAtAllWithSpeechOff) {
    SpeakingPc pc;
    pc.resident.synth.speech_on = 0;
    pc.set_plain("hello");
    speak_text(pc.resident, kChannelKeyboard, 1);
    EXPECT_EQ(pc.received(), "");
}

// No control character reaches the synthesizer as it is: Escape (always) and
// the others (in help mode) are spoken by name.
TEST(SpeakKey, BackspaceEscapeBlankAndKeyNamesInAndOutOfHelpMode) {
    // is_character decides how code is read: as a character (27 is Escape) or as a scan code (0x48
    // is the up arrow, 0x3B is F1). The control names follow ASCII: 28 + 64 = 92 is the backslash,
    // 31 + 64 = 95 the underscore.
    struct Case {
        const char* what;
        bool is_character;
        uint8_t code;
        bool help_mode;
        std::string expected;
    };
    const Case cases[] = {
        {"backspace", 1, 8, false, ""},
        {"backspace in help mode", 1, 8, true, ""},
        {"escape", 1, 27, false, "escape\r"},
        {"escape in help mode", 1, 27, true, "escape\r"},
        {"blank", 1, ' ', false, ""},
        {"blank in help mode", 1, ' ', true, " \r"},
        {"tab", 1, 9, false, ""},
        {"tab in help mode", 1, 9, true, "tab\r"},
        {"return in help mode", 1, 13, true, "return\r"},
        {"ctrl+a in help mode", 1, 1, true, "control a\r"},
        {"ctrl+e, the command byte, in help mode", 1, 5, true, "control e\r"},
        {"ctrl+x, the silence byte, in help mode", 1, 24, true, "control x\r"},
        {"ctrl+z in help mode", 1, 26, true, "control z\r"},
        {"ctrl+backslash in help mode", 1, 28, true, "control \\\r"},
        {"ctrl+minus in help mode", 1, 31, true, "control _\r"},
        {"ctrl+a", 1, 1, false, ""},
        {"a letter", 1, 'k', false, "k\r"},
        {"the code page's small e with acute", 1, 0x82, false, "\x82\r"},
        {"the code page's capital N with tilde", 1, 0xA5, false,
         "\x05"
         "15V"
         "\x05"
         "33P\r"
         "\xA5\r"
         "\x05"
         "12V"
         "\x05"
         "24P\r"},
        {"a capital", 1, 'K', false,
         "\x05"
         "15V"
         "\x05"
         "33P\r"
         "K\r"
         "\x05"
         "12V"
         "\x05"
         "24P\r"},
        {"up, not named when pressed", 0, 0x48, false, ""},
        {"up in help mode", 0, 0x48, true, "up\r"},
        {"f1, named when pressed", 0, 0x3B, false, "f1\r"},
        {"a key without a label in help mode", 0, 0x39, true, ""},
    };
    for (const Case& c : cases) {
        SpeakingPc pc;
        // Turned off so that no silence precedes the key and the expected strings hold the key's
        // speech alone.
        pc.resident.settings.general.interruptable_keyboard.set(0);
        pc.resident.modes.help_mode_flag = c.help_mode ? kFlagOn : 0;
        pc.select(kChannelKeyboard);
        speak_key(pc.resident, c.is_character, c.code, kChannelKeyboard);
        EXPECT_EQ(pc.received(), c.expected) << c.what;
    }
}

// The keyboard is interruptable by default here, hence the silence. Both flags are dropped before
// the character is formed: k goes out as "k", not as its phonetic word "kappa".
TEST(SpeakKey, InterruptableKeyboardSilencesFirstAndSpeakingACharacterEndsSpelling) {
    SpeakingPc pc;
    pc.select(kChannelKeyboard);
    pc.resident.text.spell_flag = kFlagOn;
    pc.resident.text.phonetic_flag = kFlagOn;
    speak_key(pc.resident, true, 'k', kChannelKeyboard);
    EXPECT_EQ(pc.received(), kSilence + "k\r");
    EXPECT_EQ(pc.resident.text.spell_flag, 0);
    EXPECT_EQ(pc.resident.text.phonetic_flag, 0);
}

// Tries both a character and F1, which would otherwise be named when pressed. The silence must be
// missing as well.
TEST(SpeakKey, SuppressedEchoOrSpeechOffSendNothing) {
    for (bool suppressed : {true, false}) {
        SpeakingPc pc;
        pc.select(kChannelKeyboard);
        if (suppressed)
            pc.resident.modes.key_echo_suppressed = kFlagOn;
        else
            pc.resident.synth.speech_on = 0;
        speak_key(pc.resident, true, 'k', kChannelKeyboard);
        speak_key(pc.resident, false, 0x3B, kChannelKeyboard);
        EXPECT_EQ(pc.received(), "") << (suppressed ? "suppressed" : "speech off");
    }
}

}  // namespace
}  // namespace controller
