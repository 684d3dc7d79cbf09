#pragma once
// The synthesizer's command protocol and the three voice channels: what the
// controller tells the synthesizer about volume, rate and pitch, the
// silencing sequence, the global mute, and speaking a fixed text.

#include <cstdint>

namespace controller {

struct SpeechPart;

// Channel numbers as callers pass them.
inline constexpr int kChannelSpeechPad = 0;  // reading commands, menus, messages
inline constexpr int kChannelKeyboard = 1;   // keys, command names, help mode
inline constexpr int kChannelScreen = 2;     // text written by programs

struct Voice {
    uint8_t volume = 0;
    uint8_t rate = 0;
    uint8_t pitch = 0;
    friend bool operator==(const Voice&, const Voice&) = default;
};

struct SynthState {
    Voice keyboard_voice;
    Voice screen_voice;
    Voice speech_pad_voice;
    Voice current_voice;    // in effect for what is being sent now
    Voice last_sent_voice;  // what the synthesizer was last told
    uint8_t speech_on = 0xFF;  // 0: the global mute, nothing is spoken
};

// Flags that the keyboard layer sets and the speaking primitives read.
struct SpeakingModes {
    uint8_t no_interrupt_mode = 0;  // quiet mode: no caller may interrupt speech
    uint8_t help_mode_flag = 0;     // keys are named instead of run
    uint8_t key_echo_suppressed = 0;  // from quiet on to the next key typed
    // Set in the Keyboard Echo menu: whether key echo names the keys that
    // have a label (the arrows, the function keys, Page Down...), alone and
    // after a word. Help mode names them whatever it says. Kept in memory only.
    uint16_t keyboard_labels = 1;
};

// Programs the port through the BIOS, opens the link, builds the voices and
// sends the mode command. Returns what serial_open returned: 0 when the
// port is not there, and then nothing is ever sent.
int synth_start(SpeechPart& resident, int com_index);
// The channel voices from the settings block; the synthesizer's values are
// taken as unknown (all 0), the speech pad made current and sent.
void voice_rebuild(SpeechPart& resident);
// 1 keyboard, 2 (or any other value) screen, 0 speech pad.
void voice_select(SpeechPart& resident, int channel);
// Sends rate, volume and pitch of the current voice where they differ from
// what was sent last, then a carriage return if anything went.
void voice_send_changes(SpeechPart& resident);
// Ctrl-X and the blanks; clears the hold flag and the receive ring.
void synth_silence(SpeechPart& resident);
// Speaks text[0] .. text[last_index] as one utterance; channel 1 is the
// keyboard voice, any other the speech pad.
void speak_raw(SpeechPart& resident, const char* text, int last_index, int channel,
               bool interruptable);
// The Alt key's mute, after the speech-on flag changed.
void mute_apply(SpeechPart& resident);

// A capital letter is spoken in a raised voice: louder (15 from 12 up,
// otherwise 3 more) and 3 higher. Both send the changes, so the last-sent
// voice always matches the synthesizer.
struct RaisedVoice {
    uint8_t volume = 0;  // the current voice's values before raising
    uint8_t pitch = 0;
};
RaisedVoice capital_voice_raise(SpeechPart& resident);
void capital_voice_restore(SpeechPart& resident, RaisedVoice saved);

}  // namespace controller
