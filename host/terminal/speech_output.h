#pragma once
// Where the controller's speech goes, as `--synth` names it:
//   espeak                  espeak-ng on the host's audio device
//   speechd                 speech-dispatcher
//   serial:DEVICE[,BAUD]    a real synthesizer on a host serial line
//   transcript:FILE         a transcript of every utterance and silence
//   captions                the caption line only
// and, with no choice made, espeak-ng when an audio device opens and the
// caption line otherwise. The caption line shows what is said in every
// case. Except for the serial line, the synthesizer on COM1 is the
// project's model, which paces the bytes and answers XOFF and XON.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "synth/caption_sink.h"
#include "synth/espeak_sink.h"
#include "synth/host_serial.h"
#include "synth/sink.h"
#include "synth/synthesizer.h"

namespace host {

class SpeechOutput {
public:
    // Nothing, and `error` says why, when the sink asked for cannot be had.
    static std::unique_ptr<SpeechOutput> open(const std::optional<std::string>& choice,
                                              pc::Machine& machine, std::string& error);
    ~SpeechOutput();

    synth::CaptionSink& captions() { return captions_; }
    // Whether the synthesizer asks the PC to wait (its XOFF, until its
    // XON): what the PC has to say waits for the synthesizer's XON, a
    // machine event (the model's) or bytes on the host line, not for the
    // PC's next look at the keyboard.
    bool holds_the_pc() const;
    // Bytes of the PC's that have reached the synthesizer (or its line), ever.
    uint64_t bytes_from_the_pc() const;
    // A word of the host's own (a confirmation), spoken at `now` and shown
    // on the caption line; a real synthesizer speaks it between two of the
    // controller's utterances.
    void say(const std::string& text, pc::Clocks now);
    // Which output is in use, in a few words: shown once on start.
    const std::string& description() const { return description_; }
    // Why no choice made meant no sound: no audio device opened, and speech
    // is on the caption line only. Empty when there is sound or a choice.
    const std::string& no_sound() const { return no_sound_; }
    // Why the synthesizer on the serial line stopped being heard, once its
    // line has failed: the caption line goes on alone. `told` hears it once,
    // when it happens; the caption line says so until the next utterance.
    const std::string& failure() const { return failure_; }
    void on_failure(std::function<void(const std::string&)> told) { on_failure_ = std::move(told); }
    // The host's last words, as yaro ends at the user's asking: what is
    // being said stops, and these are said and heard to their end.
    void say_last(const std::string& text, pc::Clocks now);
    // yaro is ending: speech stops with the process, at once, and closing
    // waits for no sound to play out; only the last words, if any, are
    // waited for.
    void end_with_the_process();

private:
    SpeechOutput() = default;
    void serial_failed(const std::string& device, const std::string& why);

    synth::CaptionSink captions_;
    std::vector<std::unique_ptr<synth::Sink>> sinks_;
    synth::EspeakSink* espeak_ = nullptr;  // one of sinks_, when espeak-ng speaks
    bool last_words_ = false;
    std::unique_ptr<synth::Synthesizer> model_;
    std::unique_ptr<synth::HostSerialLine> serial_;
    pc::Machine* machine_ = nullptr;  // where the serial line is a host waker
    std::string description_;
    std::string no_sound_;
    std::string failure_;
    std::function<void(const std::string&)> on_failure_;
};

// Whether `choice` names a speech output (a serial device's speed and a
// transcript's file name included); `error` says what is wrong when not.
// Whether it can then be had is SpeechOutput::open's to find out.
bool valid_speech_choice(const std::string& choice, std::string& error);

}  // namespace host
