/*
 * Connects the PC's COM1 to what speaks: a synthesizer on a host serial device, or a modelled one
 * that passes its speech to a sink such as espeak-ng or a transcript. open sets up one of the two,
 * serial_ or model_, which holds_the_pc and bytes_from_the_pc then ask. captions_ is attached
 * either way. yaro's own words bypass the PC: say hands them straight to the captions and to the
 * sinks or the serial line. At a quit, say_last comes before end_with_the_process, which waits for
 * its words when espeak-ng speaks.
 */
#include "host/terminal/speech_output.h"

#include "synth/espeak_sink.h"
#include "synth/speechd_sink.h"
#include "synth/transcript.h"

namespace host {

namespace {
constexpr int kSynthesizerPort = 1;  // COM1, where AUTOEXEC's YARO DECTLK looks for it
constexpr std::string_view kSerialPrefix = "serial:";
constexpr std::string_view kTranscriptPrefix = "transcript:";
}  // namespace

// Checks the form of the choice only, so "espeak" passes here and can still fail in open. The
// names accepted and the message have to be kept in step with open's.
bool valid_speech_choice(const std::string& choice, std::string& error) {
    if (choice == "espeak" || choice == "speechd" || choice == "captions") return true;
    if (choice.starts_with(kSerialPrefix))
        return synth::parse_serial_device(choice.substr(kSerialPrefix.size()), error).has_value();
    if (choice.starts_with(kTranscriptPrefix)) {
        if (choice.size() > kTranscriptPrefix.size()) return true;
        error = "transcript: needs a file name";
        return false;
    }
    error = "no such speech output: " + choice + " (espeak, speechd, serial:DEVICE[,BAUD], transcript:FILE, captions)";
    return false;
}

std::unique_ptr<SpeechOutput> SpeechOutput::open(const std::optional<std::string>& choice,
                                                 pc::Machine& machine, std::string& error) {
    std::unique_ptr<SpeechOutput> output(new SpeechOutput());
    std::string name = choice.value_or("");

    if (name.starts_with(kSerialPrefix)) {
        std::optional<synth::SerialDevice> device =
            synth::parse_serial_device(name.substr(kSerialPrefix.size()), error);
        if (!device) return nullptr;
        output->serial_ = synth::HostSerialLine::open(machine.com(kSynthesizerPort), machine.clock,
                                                      *device, error);
        if (!output->serial_) return nullptr;
        output->serial_->add_sink(output->captions_);
        // The raw pointer stays good because the object keeps its address when the unique_ptr is
        // returned; the path is copied since device ends with this block.
        output->serial_->on_failure([out = output.get(), path = device->path](const std::string& why) {
            out->serial_failed(path, why);
        });
        // Paired with remove_waker in the destructor, which needs machine_ for it; the machine has
        // to outlive this object.
        machine.add_waker(*output->serial_);
        output->machine_ = &machine;
        output->description_ = "speech: the synthesizer on " + device->path;
        return output;
    }

    std::unique_ptr<synth::Sink> sink;
    if (name.empty() || name == "espeak") {
        std::string why;
        std::unique_ptr<synth::EspeakSink> espeak = synth::EspeakSink::open_playback(why, {"en"});
        // Borrowed: sinks_ comes to own the object. It is null when espeak-ng does not open, and
        // end_with_the_process then does nothing.
        output->espeak_ = espeak.get();
        sink = std::move(espeak);
        if (sink) {
            output->description_ = "speech: espeak-ng";
        } else if (name.empty()) {
            // With no choice given, a missing espeak-ng is not an error: speech goes on as
            // captions and no_sound_ keeps the reason. Asked for by name, the same failure makes
            // open return null.
            output->description_ = "speech on this line only (" + why + ")";
            output->no_sound_ = why;
        } else {
            error = why;
            return nullptr;
        }
    } else if (name == "speechd") {
        sink = synth::SpeechdSink::open(error, {"", true});
        if (!sink) return nullptr;
        output->description_ = "speech: speech-dispatcher";
    } else if (name.starts_with(kTranscriptPrefix)) {
        std::string file = name.substr(kTranscriptPrefix.size());
        if (file.empty()) {
            error = "transcript: needs a file name";
            return nullptr;
        }
        try {
            sink = std::make_unique<synth::TranscriptSink>(std::filesystem::path(file));
        } catch (const std::exception& e) {
            error = e.what();
            return nullptr;
        }
        output->description_ = "speech: a transcript in " + file;
    } else if (name == "captions") {
        output->description_ = "speech on this line only";
    } else {
        error = "no such speech output: " + name +
                " (espeak, speechd, serial:DEVICE[,BAUD], transcript:FILE, captions)";
        return nullptr;
    }
    // The project's synthesizer is on the PC's board, not at the end of a
    // wire: its line need not keep a wire's pace.
    machine.com(kSynthesizerPort).set_speedup(pc::kFastLineSpeedup);
    output->model_ = std::make_unique<synth::Synthesizer>(machine, kSynthesizerPort);
    output->model_->add_sink(output->captions_);
    if (sink) {
        // Moving the unique_ptr into sinks_ leaves the sink itself where it is, so what the model
        // was given stays valid. Without a sink, the captions are the model's only listener.
        output->model_->add_sink(*sink);
        output->sinks_.push_back(std::move(sink));
    }
    return output;
}

void SpeechOutput::serial_failed(const std::string& device, const std::string& why) {
    // failure_ keeps the full text, so it can still be read after the caption has changed. serial_
    // stays set, and later calls go on asking it.
    failure_ = "the synthesizer on " + device + " is lost (" + why + ")";
    captions_.note("the synthesizer is lost (" + why + ")");
    if (on_failure_) on_failure_(failure_);
}

bool SpeechOutput::holds_the_pc() const {
    if (serial_) return serial_->holds_the_pc();
    return model_ && model_->holding();
}

uint64_t SpeechOutput::bytes_from_the_pc() const {
    if (serial_) return serial_->bytes_written();
    return model_ ? model_->bytes_received() : 0;
}

void SpeechOutput::say(const std::string& text, pc::Clocks now) {
    const synth::Utterance spoken{text, {}, now};
    captions_.utterance(spoken);
    for (const std::unique_ptr<synth::Sink>& sink : sinks_) sink->utterance(spoken);
    if (serial_) serial_->say(text);
}

void SpeechOutput::say_last(const std::string& text, pc::Clocks now) {
    // Silenced first, so the last words do not wait behind speech still under way.
    for (const std::unique_ptr<synth::Sink>& sink : sinks_) sink->silence(synth::Silence{now});
    say(text, now);
    last_words_ = true;
}

void SpeechOutput::end_with_the_process() {
    if (!espeak_) return;
    // Waits only after say_last: an ending without last words is not held up by speech still under
    // way.
    if (last_words_) espeak_->wait_until_done();
    espeak_->end_with_the_process();
}

SpeechOutput::~SpeechOutput() {
    if (serial_) machine_->remove_waker(*serial_);
}

}  // namespace host
