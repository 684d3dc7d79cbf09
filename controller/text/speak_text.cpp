#include "controller/text/speak_text.h"

#include <string_view>

#include "controller/machine/machine_routines.h"
#include "controller/speech/protocol_bytes.h"
#include "controller/speech/serial_link.h"
#include "controller/speech/synth_protocol.h"
#include "controller/text/char_class.h"
#include "controller/text/key_labels.h"
#include "controller/text/normalize_text.h"
#include "controller/text/speech_buffer.h"
#include "controller/text/spelling.h"
#include "controller/text/text_part.h"

namespace controller {

namespace {

constexpr uint8_t kSkippedCharacter = 255;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kFirstSpokenCharacter = 33;
constexpr uint8_t kFirstPrintable = 32;
constexpr std::string_view kControlWord = "control ";
// A typed word in capitals stays in the raised voice this long after it was
// sent, so that the synthesizer speaks it before the voice drops again.
constexpr uint32_t kCapitalWordTicks = 2;

// What the synthesizer sent back since the last look: only XOFF and XON
// matter, and they are acted on as the receive interrupt does.
// Waits while the synthesizer holds the line. False when an interruptible
// send is to be abandoned because a key is waiting.
bool wait_while_held(TextPart& resident, bool interruptible) {
    if (!resident.serial.hold_flag) return true;
    TimedWait timed(resident);
    // XON comes in through the receive interrupt, so interrupts must be on.
    const bool was_on = resident.hooks.interrupts_enable(true);
    bool go_on = true;
    while (resident.serial.hold_flag) {
        if (interruptible && key_waiting(resident)) {
            go_on = false;
            break;
        }
        drain_receive_ring(resident);
        if (resident.serial.hold_flag) resident.machine.idle();
    }
    resident.hooks.interrupts_enable(was_on);
    return go_on;
}

// A typed control character by name: Tab, Return and Escape by their key
// labels, the others as "control" and the key typed with Ctrl. The byte
// itself would reach the synthesizer as part of its protocol.
void store_control_name(TextState& text, uint8_t code) {
    if (code == kTab || code == kReturn || code == kEscape) {
        speech_store_text(text, key_label(code).label);
        return;
    }
    speech_store_text(text, kControlWord);
    const uint8_t key = static_cast<uint8_t>(code + '@');
    speech_store(text, is_capital(key) ? static_cast<uint8_t>(key + ('a' - 'A')) : key);
}

int interruptable_setting(const TextPart& resident, int channel) {
    const GeneralSettings& general = resident.settings.general;
    return channel == kChannelKeyboard ? general.interruptable_keyboard.get()
                                       : general.interruptable_speech_pad.get();
}

bool case_mode_speaks_capitals(const TextPart& resident) {
    return resident.settings.reading.case_mode != kCaseOff;
}

// The buffer as an utterance of its own, in the raised capital voice.
void send_in_capital_voice(TextPart& resident, bool interruptible) {
    RaisedVoice saved = capital_voice_raise(resident);
    send_speech_buffer(resident, interruptible);
    capital_voice_restore(resident, saved);
}

// One form of a character, in the voice the form asks for.
void send_form(TextPart& resident, FormVoice voice, bool interruptible) {
    if (voice == FormVoice::kRaisedCapital)
        send_in_capital_voice(resident, interruptible);
    else
        send_speech_buffer(resident, interruptible);
}

// Step 6 of every path: interruptible speech is not started over a key that
// is already waiting, which is going to cut it off anyway.
bool key_cuts_off(TextPart& resident, bool interruptible) {
    if (!interruptible || !key_waiting(resident)) return false;
    resident.text.speech_length = 0;
    return true;
}

void speak_single_character(TextPart& resident, bool interruptible) {
    TextState& text = resident.text;
    uint8_t c = text_char(text.range, text.range.text_start);
    if (text.phonetic_flag) {
        phonetic_form(text, c);
        if (!key_cuts_off(resident, interruptible)) send_speech_buffer(resident, interruptible);
        return;
    }
    text.handled_flag = 0;
    normalize_text(text, resident.settings);
    FormVoice voice = FormVoice::kNormal;
    if (!text.handled_flag) {
        text.speech_length = 0;
        voice = single_character_form(text, c, resident.settings.reading.case_mode);
    }
    if (!key_cuts_off(resident, interruptible)) send_form(resident, voice, interruptible);
}

void spell_range(TextPart& resident, bool interruptible) {
    TextState& text = resident.text;
    // The forms reuse the buffer, so the range is walked on a copy.
    const TextRange range = text.range;
    const uint32_t stride = stride_of(range);
    for (uint32_t at = range.text_start; at <= range.text_end && resident.synth.speech_on;
         at += stride) {
        FormVoice voice =
            spell_character_form(text, text_char(range, at), resident.settings.reading.case_mode);
        send_form(resident, voice, interruptible);
    }
}

}  // namespace

void send_speech_buffer(TextPart& resident, bool interruptible) {
    TextState& text = resident.text;
    const size_t length = text.speech_length;
    for (size_t i = 0; length != 0 ? i < length : text.speech_buffer[i] != 0; ++i) {
        drain_receive_ring(resident);
        if (!wait_while_held(resident, interruptible) || !resident.synth.speech_on) {
            text.speech_length = 0;
            return;
        }
        uint8_t c = text.speech_buffer[i];
        if (c != kSkippedCharacter) serial_send(resident, c);
    }
    serial_send(resident, protocol::kEnd);
    text.speech_length = 0;
}

void speak_text(TextPart& resident, int channel, bool interruptible) {
    if (!resident.synth.speech_on) return;
    if (resident.modes.no_interrupt_mode) interruptible = 0;
    if (interruptible) synth_silence(resident);
    voice_select(resident, channel);

    TextState& text = resident.text;
    if (text.range.text_start == text.range.text_end) {
        speak_single_character(resident, interruptible);
        return;
    }
    if (text.spell_flag) {
        spell_range(resident, interruptible);
        return;
    }
    normalize_text(text, resident.settings);
    if (text.word_echo_marker > 1 && case_mode_speaks_capitals(resident)) {
        if (key_cuts_off(resident, interruptible)) return;
        RaisedVoice saved = capital_voice_raise(resident);
        send_speech_buffer(resident, interruptible);
        delay_ticks(resident, kCapitalWordTicks);
        capital_voice_restore(resident, saved);
        return;
    }
    if (!key_cuts_off(resident, interruptible)) send_speech_buffer(resident, interruptible);
}

void speak_key(TextPart& resident, bool is_character, uint8_t code, int channel) {
    if (resident.modes.key_echo_suppressed || !resident.synth.speech_on) return;
    int interrupt = resident.modes.no_interrupt_mode ? 0 : interruptable_setting(resident, channel);
    const bool help_mode = resident.modes.help_mode_flag != 0;

    if (is_character) {
        if (code == kBackspace) return;
        TextState& text = resident.text;
        text.spell_flag = 0;
        text.phonetic_flag = 0;
        if (interrupt) synth_silence(resident);
        voice_select(resident, channel);
        if (code < kFirstSpokenCharacter && code != kEscape && !help_mode) return;
        text.speech_write_pos = 0;
        if (code < kFirstPrintable)
            store_control_name(text, code);
        else
            speech_store(text, code);
        speech_terminate(text);
        if (is_capital(code) && case_mode_speaks_capitals(resident))
            send_in_capital_voice(resident, interrupt);
        else
            send_speech_buffer(resident, interrupt);
        return;
    }

    KeyLabel key = key_label(code);
    const bool named = key.flag && resident.modes.keyboard_labels;
    if ((!named && !help_mode) || key.label == nullptr) return;
    if (interrupt) synth_silence(resident);
    voice_select(resident, channel);
    for (const char* c = key.label; *c != '\0'; ++c)
        serial_send(resident, static_cast<uint8_t>(*c));
    serial_send(resident, protocol::kEnd);
}

}  // namespace controller
