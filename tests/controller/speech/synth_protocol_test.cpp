// The synthesizer protocol as the line carries it: start-up, voice
// commands sent only on change, the three channels, silencing, the mute and
// the fixed-text primitive.

#include "controller/speech/synth_protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "controller/machine/machine_routines.h"
#include "controller/speech/serial_link.h"
#include "pc/bios_keyboard.h"
#include "tests/controller/speech/speech_test_support.h"

namespace controller {
namespace {

using testing::silence;
using testing::speech_pc;
using testing::SpeechPc;

// What voice_rebuild sends for the initial settings: rate 1, volume 12, pitch 8.
const std::string kInitialVoice = "\x05" "E" "\x05" "12V" "\x05" "24P" "\r";

// Changes only the settings block and sends nothing itself. Tests that want the values on the line
// call voice_rebuild afterwards.
void set_voice(SettingsBlock& settings, VoiceSetting element, uint16_t volume, uint16_t rate, uint16_t pitch) {
    settings.general.volume[element].set(volume);
    settings.general.rate[element].set(rate);
    settings.general.pitch[element].set(pitch);
}

// A resident with the link open and the start-up bytes already taken.
std::unique_ptr<SpeechPc> started() {
    auto pc = speech_pc();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one.
    EXPECT_NE(synth_start(pc->resident, 0), 0);
    // Takes the start-up bytes off the recording, so the next sent() gives only what the test
    // itself caused.
    pc->sent();
    return pc;
}

// speak_raw takes the index of the last character, not the length: "one" is passed as 2. An empty
// text would be passed as -1.
void speak(SpeechPc& pc, const std::string& text, int channel, int interruptable) {
    speak_raw(pc.resident, text.c_str(), static_cast<int>(text.size()) - 1, channel, interruptable);
}

// Some other line setting, so that programming the port shows.
void set_line_2400_7e1(pc::Machine& machine, int com) {
    uint16_t base = machine.com(com).base();
    // While DLAB is set, offsets 0 and 1 are the divisor latch instead of the data and interrupt
    // enable registers. The divisor 48 gives 115200 / 48 = 2400 baud, with a high byte of 0. The
    // last write clears DLAB again, or later data writes would change the speed.
    machine.ports.out(static_cast<uint16_t>(base + pc::uart::kLineControl), pc::uart::kLcrDlab);
    machine.ports.out(static_cast<uint16_t>(base + pc::uart::kData), 48);
    machine.ports.out(static_cast<uint16_t>(base + pc::uart::kInterruptEnable), 0);
    machine.ports.out(static_cast<uint16_t>(base + pc::uart::kLineControl), 0x1A);  // even parity, 7 bits
}

// The port index counts from 0 while machine.com() and sent() count from 1, so the port under test
// is com_index + 1 and the other one is 2 - com_index: index 0 gives COM1 and COM2, index 1 gives
// COM2 and COM1.
TEST(SynthStart, ProgramsTheLineOpensTheLinkAndSendsVoiceAndMode) {
    for (int com_index : {0, 1}) {
        auto pc = speech_pc();
        // Both ports start at 2400 7E1: the chosen one must end at 9600 8N1, and the other must
        // keep its setting, which shows that it was not programmed.
        for (int com : {1, 2}) set_line_2400_7e1(pc->machine, com);
        EXPECT_EQ(synth_start(pc->resident, com_index), 2);
        pc::LineSettings line = pc->machine.com(com_index + 1).line();
        EXPECT_EQ(line, (pc::LineSettings{9600, 'N', 8, 1})) << pc::to_string(line);
        pc::LineSettings other = pc->machine.com(2 - com_index).line();
        EXPECT_EQ(other, (pc::LineSettings{2400, 'E', 7, 1})) << pc::to_string(other);
        EXPECT_EQ(pc->sent(com_index + 1), kInitialVoice + "\x05" "M" "\r");
        EXPECT_EQ(pc->sent(2 - com_index), "");
        EXPECT_TRUE(serial_is_open(pc->resident));
    }
}

TEST(SynthStart, MissingPortLeavesTheControllerSilent) {
    auto pc = speech_pc(1);
    // 0x0B is the vector of COM2's IRQ, the port that index 1 asks for and this one-port machine
    // does not have. A failed start must leave it alone.
    pc::FarPtr vector = pc->machine.cpu.vector(0x0B);
    EXPECT_EQ(synth_start(pc->resident, 1), 0);
    EXPECT_FALSE(serial_is_open(pc->resident));
    EXPECT_EQ(pc->machine.cpu.vector(0x0B), vector);
    speak(*pc, "system ready ", kChannelSpeechPad, 1);
    EXPECT_EQ(pc->sent(1) + pc->sent(2), "");
    // The voices are still built, ready for the menus.
    EXPECT_EQ(pc->resident.synth.current_voice, (Voice{12, 1, 8}));
}

// A volume goes out as it is, a pitch as three times its value (8 gives 24P), rate 1 as E and the
// higher rates tried here as C. A value of 0 adds no command, and one carriage return ends the
// whole group, so three zeros send nothing, not even the return.
TEST(VoiceCommands, EachValueAsTheSynthesizerTakesIt) {
    struct Case {
        uint16_t volume, rate, pitch;
        std::string bytes;
    };
    // The literals are split after \x05 because a hex escape takes in all hex digits that follow:
    // "\x05E" would be the single character 0x5E.
    for (const Case& c : {Case{0, 0, 0, ""}, Case{0, 1, 0, "\x05" "E\r"}, Case{0, 2, 0, "\x05" "C\r"},
                          Case{0, 15, 0, "\x05" "C\r"}, Case{12, 0, 0, "\x05" "12V\r"},
                          Case{1, 0, 0, "\x05" "1V\r"}, Case{0, 0, 8, "\x05" "24P\r"},
                          Case{0, 0, 1, "\x05" "3P\r"}, Case{0, 0, 15, "\x05" "45P\r"},
                          Case{15, 3, 2, "\x05" "C" "\x05" "15V" "\x05" "6P" "\r"}}) {
        auto pc = started();
        set_voice(pc->resident.settings, kVoiceSpeechPad, c.volume, c.rate, c.pitch);
        // The rebuild is what makes rate 1 show as E here, although start-up already sent that
        // same rate.
        voice_rebuild(pc->resident);
        EXPECT_EQ(pc->sent(), c.bytes) << c.volume << " " << c.rate << " " << c.pitch;
    }
}

TEST(VoiceCommands, OnlyWhatChangedIsSent) {
    auto pc = started();
    SettingsBlock& settings = pc->resident.settings;
    set_voice(settings, kVoiceKeyboard, 12, 1, 10);  // the pitch differs from the speech pad's
    set_voice(settings, kVoiceScreen, 12, 1, 8);     // the same as the speech pad's
    voice_rebuild(pc->resident);
    EXPECT_EQ(pc->sent(), kInitialVoice);

    voice_select(pc->resident, kChannelSpeechPad);
    voice_select(pc->resident, kChannelScreen);
    EXPECT_EQ(pc->sent(), "");
    // The comparison is with the voice last sent, whichever channel sent it. The keyboard differs
    // from it only in pitch, so 10 * 3 = 30P goes out alone. Going back to the screen voice then
    // needs 24P, though that pitch was sent earlier.
    voice_select(pc->resident, kChannelKeyboard);
    EXPECT_EQ(pc->sent(), "\x05" "30P\r");
    voice_select(pc->resident, kChannelKeyboard);
    EXPECT_EQ(pc->sent(), "");
    voice_select(pc->resident, kChannelScreen);
    EXPECT_EQ(pc->sent(), "\x05" "24P\r");

    // The screen voice selected last equals the speech pad's, so both texts go out without a voice
    // command, each ended by its own carriage return.
    speak(*pc, "one", kChannelSpeechPad, 0);
    speak(*pc, "two", kChannelSpeechPad, 0);
    EXPECT_EQ(pc->sent(), "one\rtwo\r");
}

TEST(VoiceCommands, ChannelsTakeTheirOwnSettings) {
    auto pc = started();
    SettingsBlock& settings = pc->resident.settings;
    // Each element has its own volume, so the volume sent names the settings used. The rebuild
    // sends the speech pad's 4V, and 1V would give away the global ones.
    set_voice(settings, kVoiceGlobal, 1, 1, 1);
    set_voice(settings, kVoiceScreen, 2, 1, 8);
    set_voice(settings, kVoiceKeyboard, 3, 1, 8);
    set_voice(settings, kVoiceSpeechPad, 4, 1, 8);
    voice_rebuild(pc->resident);
    EXPECT_EQ(pc->sent(), "\x05" "E" "\x05" "4V" "\x05" "24P" "\r");
    struct Case {
        int channel;
        std::string bytes;
    };
    // The cases share one PC and depend on their order: the volume goes 4, 3, 2, 4, 2, so each
    // selection is a change and sends one command. Rate and pitch are equal throughout and stay
    // unsent. Channel 3 gets the screen's volume.
    for (const Case& c : {Case{kChannelKeyboard, "\x05" "3V\r"}, Case{kChannelScreen, "\x05" "2V\r"},
                          Case{kChannelSpeechPad, "\x05" "4V\r"}, Case{3, "\x05" "2V\r"}}) {
        voice_select(pc->resident, c.channel);
        EXPECT_EQ(pc->sent(), c.bytes) << c.channel;
    }
}

TEST(VoiceCommands, RebuildForgetsWhatWasSent) {
    auto pc = started();
    voice_rebuild(pc->resident);
    EXPECT_EQ(pc->sent(), kInitialVoice);
}

// The order on the line is silence, voice command, text. A waiting key drops the text only when
// the speech is interruptable, and the voice command still goes out before that. In quiet mode an
// interruptable text neither silences nor gives way to a key.
TEST(SpeakRaw, SilencesChecksTheKeyboardAndSpeaks) {
    struct Case {
        const char* name;
        int channel;
        int interruptable;
        bool key_waiting;
        bool quiet_mode;
        std::string bytes;
    };
    const std::string keyboard_voice = "\x05" "9V\r";
    for (const Case& c : {
             Case{"interruptable", kChannelSpeechPad, 1, false, false, silence() + "system ready \r"},
             Case{"not interruptable", kChannelSpeechPad, 0, false, false, "system ready \r"},
             Case{"key waiting", kChannelSpeechPad, 1, true, false, silence()},
             Case{"key waiting, not interruptable", kChannelSpeechPad, 0, true, false, "system ready \r"},
             Case{"key waiting in quiet mode", kChannelSpeechPad, 1, true, true, "system ready \r"},
             Case{"keyboard channel", kChannelKeyboard, 0, false, false, keyboard_voice + "system ready \r"},
             Case{"keyboard channel, key waiting", kChannelKeyboard, 1, true, false, silence() + keyboard_voice},
             Case{"screen channel speaks on the speech pad", kChannelScreen, 0, false, false, "system ready \r"},
         }) {
        auto pc = started();
        set_voice(pc->resident.settings, kVoiceKeyboard, 9, 1, 8);
        // Volume 5 would show as 5V if speak_raw used the screen's voice. The screen case expects
        // no voice command, since the speech pad's voice is already the one sent.
        set_voice(pc->resident.settings, kVoiceScreen, 5, 1, 8);
        voice_rebuild(pc->resident);
        pc->sent();
        pc->resident.modes.no_interrupt_mode = c.quiet_mode ? 0xFF : 0;
        if (c.key_waiting) pc::store_key(pc->machine.memory, pc::key_word(0x1E, 'a'));

        speak(*pc, "system ready ", c.channel, c.interruptable);
        EXPECT_EQ(pc->sent(), c.bytes) << c.name;
        EXPECT_EQ(key_waiting(pc->resident), c.key_waiting) << c.name;  // the key stays for the program
    }
}

TEST(SpeakRaw, SpeechOffSendsNothingAtAll) {
    // With speech on, interruptable 1 would send the silence sequence first. With speech off that
    // is held back too, not just the text.
    for (int interruptable : {0, 1}) {
        auto pc = started();
        pc->resident.synth.speech_on = 0;
        set_voice(pc->resident.settings, kVoiceKeyboard, 9, 1, 8);
        speak(*pc, "system ready ", kChannelKeyboard, interruptable);
        EXPECT_EQ(pc->sent(), "");
    }
}

TEST(SpeakRaw, SendsUpToTheLastIndexAndIgnoresTheHoldFlag) {
    auto pc = started();
    pc->reply(0x13);
    ASSERT_EQ(pc->resident.serial.hold_flag, 0xFF);
    // Index 5 is the r of "cursor", so six characters go out. The call is not interruptable
    // because silencing would clear the hold flag that must survive here.
    speak_raw(pc->resident, "cursor off", 5, kChannelSpeechPad, 0);
    EXPECT_EQ(pc->sent(), "cursor\r");
    EXPECT_EQ(pc->resident.serial.hold_flag, 0xFF);
}

TEST(SynthSilence, ReleasesTheHoldAndEmptiesTheRing) {
    auto pc = started();
    // The question mark goes into the ring, while 0x13 only sets the hold flag, so the count is 1.
    // The silence must undo both without a 0x11 from the synthesizer.
    pc->reply('?');
    pc->reply(0x13);
    ASSERT_EQ(pc->resident.serial.hold_flag, 0xFF);
    ASSERT_EQ(serial_rx_count(pc->resident), 1);
    synth_silence(pc->resident);
    EXPECT_EQ(pc->sent(), silence());
    EXPECT_EQ(pc->resident.serial.hold_flag, 0);
    EXPECT_EQ(serial_rx_count(pc->resident), 0);
}

// mute_apply acts on the state speech_on already has. When speech is off it sends an extra 0x18
// before the silence sequence, which itself starts with 0x18. In help mode it speaks the key's
// name on the keyboard channel instead, silencing first only if the keyboard is interruptable.
// Help mode with speech off sends nothing, not even the stop.
TEST(MuteApply, StopsTheSynthesizerWhenSpeechWentOff) {
    struct Case {
        const char* name;
        bool speech_on;
        bool help_mode;
        uint16_t interruptable_keyboard;
        std::string bytes;
    };
    const std::string keyboard_voice = "\x05" "7V\r";
    for (const Case& c : {
             Case{"speech went off", false, false, 1, std::string("\x18").append(silence())},
             Case{"speech came on", true, false, 1, ""},
             Case{"help mode", true, true, 1, silence() + keyboard_voice + "alt silence\r"},
             Case{"help mode, keyboard not interruptable", true, true, 0, keyboard_voice + "alt silence\r"},
             Case{"help mode with speech off", false, true, 1, ""},
         }) {
        auto pc = started();
        // Volume 7 differs from the speech pad's 12, so a 7V on the line shows that the help text
        // took the keyboard voice.
        set_voice(pc->resident.settings, kVoiceKeyboard, 7, 1, 8);
        voice_rebuild(pc->resident);
        pc->sent();
        pc->resident.synth.speech_on = c.speech_on ? 0xFF : 0;
        pc->resident.modes.help_mode_flag = c.help_mode ? 0xFF : 0;
        pc->resident.settings.general.interruptable_keyboard.set(c.interruptable_keyboard);
        mute_apply(pc->resident);
        EXPECT_EQ(pc->sent(), c.bytes) << c.name;
    }
}

// Raising adds 3 to volume and pitch. The volume stops at 15 (14 gives 15V), but the pitch does
// not: 15 becomes 18, sent as 54P. A volume already at 15 does not change, so neither the raise
// nor the restore sends it.
TEST(CapitalVoice, RaisesAndRestoresThroughTheSentVoice) {
    struct Case {
        uint16_t volume, pitch;
        std::string raised;
        std::string restored;
    };
    for (const Case& c : {Case{12, 8, "\x05" "15V" "\x05" "33P" "\r", "\x05" "12V" "\x05" "24P" "\r"},
                          Case{14, 8, "\x05" "15V" "\x05" "33P" "\r", "\x05" "14V" "\x05" "24P" "\r"},
                          Case{9, 8, "\x05" "12V" "\x05" "33P" "\r", "\x05" "9V" "\x05" "24P" "\r"},
                          Case{15, 15, "\x05" "54P" "\r", "\x05" "45P" "\r"}}) {
        auto pc = started();
        set_voice(pc->resident.settings, kVoiceSpeechPad, c.volume, 1, c.pitch);
        voice_rebuild(pc->resident);
        pc->sent();
        // The returned voice must be handed to capital_voice_restore.
        RaisedVoice saved = capital_voice_raise(pc->resident);
        EXPECT_EQ(pc->sent(), c.raised) << c.volume;
        serial_send(pc->resident, 'A');
        serial_send(pc->resident, '\r');
        EXPECT_EQ(pc->sent(), "A\r");
        capital_voice_restore(pc->resident, saved);
        EXPECT_EQ(pc->sent(), c.restored) << c.volume;
        // The record of the sent voice must match the speech pad's again, or the next speech there
        // would send needless voice commands.
        EXPECT_EQ(pc->resident.synth.last_sent_voice, pc->resident.synth.speech_pad_voice);
    }
}

}  // namespace
}  // namespace controller
