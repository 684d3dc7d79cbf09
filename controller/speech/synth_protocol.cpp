/*
 * Turns voice settings and fixed texts into the synthesizer's byte protocol, sent through the
 * serial link. SynthState holds a voice per channel, the current voice and a record of what was
 * last sent; selecting a channel or raising a capital changes only the current voice, and
 * voice_send_changes then sends the fields that differ from the record. The record is right only
 * if voice commands go through that function. Speaking a text may first silence the synthesizer,
 * then selects the voice and sends the characters with a closing carriage return.
 */
#include "controller/speech/synth_protocol.h"

#include "controller/machine/machine_routines.h"
#include "controller/speech/protocol_bytes.h"
#include "controller/speech/serial_link.h"
#include "controller/speech/speech_part.h"
#include "pc/bios_serial.h"

namespace controller {

namespace {

constexpr uint8_t kLine9600N81 = 0xE3;  // 9600 baud, no parity, 1 stop bit, 8 data bits

constexpr uint8_t kLoudest = 15;
constexpr uint8_t kLoudEnough = 12;  // from here a capital is simply the loudest
constexpr uint8_t kCapitalRaise = 3;
constexpr int kPitchScale = 3;  // the menus' pitch 1 to 15 is sent as 3 to 45

constexpr char kAltSilence[] = "alt silence";

// Digits are produced lowest first and sent in reverse: 45 with 'P' goes out as Ctrl-E, '4', '5',
// 'P'. The do-while makes 0 send one '0'. Values here come from a byte, at most times 3, so eight
// digits are ample.
void send_command(SpeechPart& resident, unsigned value, uint8_t letter) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < static_cast<int>(sizeof digits));
    serial_send(resident, protocol::kCommand);
    while (n > 0) serial_send(resident, static_cast<uint8_t>(digits[--n]));
    serial_send(resident, letter);
}

// The values must stand in the order of Voice's fields: volume, rate, pitch.
Voice channel_voice(const GeneralSettings& general, VoiceSetting element) {
    return {static_cast<uint8_t>(general.volume[element].get()),
            static_cast<uint8_t>(general.rate[element].get()),
            static_cast<uint8_t>(general.pitch[element].get())};
}

}  // namespace

int synth_start(SpeechPart& resident, int com_index) {
    // The BIOS sets speed and format first, since serial_open does not program them. It counts
    // ports from 0, serial_open from 1.
    bios_call(resident, pc::kSerialInterrupt,
              {static_cast<uint16_t>((pc::serial_service::kInitialize << 8) | kLine9600N81), 0, 0,
               static_cast<uint16_t>(com_index)});
    int opened = serial_open(resident, com_index + 1);
    // Must follow the opening: voice_send_changes records values as sent even when a closed link
    // drops the bytes.
    voice_rebuild(resident);
    serial_send(resident, protocol::kCommand);
    serial_send(resident, protocol::kMode);
    serial_send(resident, protocol::kEnd);
    return opened;
}

void voice_rebuild(SpeechPart& resident) {
    SynthState& synth = resident.synth;
    const GeneralSettings& general = resident.settings.general;
    // These are copies, so a changed volume, rate or pitch setting has no effect on speech until
    // this runs again.
    synth.keyboard_voice = channel_voice(general, kVoiceKeyboard);
    synth.screen_voice = channel_voice(general, kVoiceScreen);
    synth.speech_pad_voice = channel_voice(general, kVoiceSpeechPad);
    // Against an all-zero record, any nonzero value counts as changed and is sent.
    synth.last_sent_voice = Voice{};
    synth.current_voice = synth.speech_pad_voice;
    voice_send_changes(resident);
}

// Copies the channel's voice over the current one, which also discards a capital's raise still in
// effect.
void voice_select(SpeechPart& resident, int channel) {
    SynthState& synth = resident.synth;
    if (channel == kChannelKeyboard) synth.current_voice = synth.keyboard_voice;
    else if (channel == kChannelSpeechPad) synth.current_voice = synth.speech_pad_voice;
    else synth.current_voice = synth.screen_voice;
    voice_send_changes(resident);
}

void voice_send_changes(SpeechPart& resident) {
    Voice& current = resident.synth.current_voice;
    Voice& sent = resident.synth.last_sent_voice;
    bool any = false;
    if (current.rate != sent.rate) {
        serial_send(resident, protocol::kCommand);
        // Rate goes out as a letter without digits, so the synthesizer is told only fast or slow:
        // 2 and 9 both send 'C'.
        serial_send(resident, current.rate > 1 ? protocol::kRateFast : protocol::kRateSlow);
        sent.rate = current.rate;
        any = true;
    }
    if (current.volume != sent.volume) {
        send_command(resident, current.volume, protocol::kVolume);
        sent.volume = current.volume;
        any = true;
    }
    if (current.pitch != sent.pitch) {
        // The record keeps the unscaled pitch, so the comparison stays in menu units: pitch 5 is
        // sent as 15 and recorded as 5.
        send_command(resident, unsigned{current.pitch} * kPitchScale, protocol::kPitch);
        sent.pitch = current.pitch;
        any = true;
    }
    if (any) serial_send(resident, protocol::kEnd);
}

void synth_silence(SpeechPart& resident) {
    serial_send(resident, protocol::kSilence);
    for (int i = 0; i < protocol::kSilenceBlanks; ++i) serial_send(resident, ' ');
    serial_send(resident, protocol::kEnd);
    // An XOFF from before the silencing must not keep later senders waiting, and bytes received
    // until now are dropped.
    resident.serial.hold_flag = 0;
    serial_rx_flush(resident);
}

void speak_raw(SpeechPart& resident, const char* text, int last_index, int channel,
               bool interruptable) {
    if (!resident.synth.speech_on) return;
    // Quiet mode overrides the caller, which skips both the silencing and the check for a waiting
    // key.
    if (resident.modes.no_interrupt_mode) interruptable = false;
    if (interruptable) synth_silence(resident);
    voice_select(resident, channel == kChannelKeyboard ? kChannelKeyboard : kChannelSpeechPad);
    // A key already waiting drops the new text. By then the old speech has been stopped and the
    // voice selected.
    if (interruptable && key_waiting(resident)) return;
    // A null text or a last_index of -1 sends just the carriage return.
    for (int i = 0; text != nullptr && i <= last_index; ++i)
        serial_send(resident, static_cast<uint8_t>(text[i]));
    serial_send(resident, protocol::kEnd);
}

void mute_apply(SpeechPart& resident) {
    if (resident.modes.help_mode_flag) {
        // sizeof counts the terminating 0, so the 11 letters and blank give 12, and minus 2 is the
        // last index, 10.
        speak_raw(resident, kAltSilence, sizeof kAltSilence - 2, kChannelKeyboard,
                  resident.settings.general.interruptable_keyboard.get());
        return;
    }
    // With speech switched on there is nothing to stop. When muted, the silence goes straight to
    // the link, as speak_raw would return at once.
    if (resident.synth.speech_on) return;
    serial_send(resident, protocol::kSilence);
    synth_silence(resident);
}

// Changes only the current voice, not the channel's: volume 9 becomes 12, 13 becomes 15, and pitch
// 5 becomes 8, sent as 24. The caller keeps the result for capital_voice_restore; raising twice
// without restoring would save the raised values.
RaisedVoice capital_voice_raise(SpeechPart& resident) {
    Voice& current = resident.synth.current_voice;
    RaisedVoice saved{current.volume, current.pitch};
    current.volume = current.volume >= kLoudEnough
                         ? kLoudest
                         : static_cast<uint8_t>(current.volume + kCapitalRaise);
    current.pitch = static_cast<uint8_t>(current.pitch + kCapitalRaise);
    voice_send_changes(resident);
    return saved;
}

void capital_voice_restore(SpeechPart& resident, RaisedVoice saved) {
    Voice& current = resident.synth.current_voice;
    current.volume = saved.volume;
    current.pitch = saved.pitch;
    // Only what the raise changed differs from the record, so rate is not sent again.
    voice_send_changes(resident);
}

}  // namespace controller
