#include "synth/espeak_sink.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <fcntl.h>
#include <pcaudiolib/audio.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "synth/speakable_text.h"

namespace synth {

namespace {

// espeak-ng keeps one state per process, and its callback has no user data.
std::atomic<bool> g_open{false};
std::mutex g_handler_mutex;
EspeakSink::SampleHandler g_handler;
// Utterances are numbered; a silence stops every one numbered up to the
// last so far. espeak-ng's own cancel may let a rendering run on to its
// end, so the callback also refuses the samples of a silenced utterance.
std::atomic<uintptr_t> g_last_utterance{0};
std::atomic<uintptr_t> g_silenced_through{0};

int on_synth(short* wav, int count, espeak_EVENT* events) {
    uintptr_t utterance = events ? reinterpret_cast<uintptr_t>(events->user_data) : 0;
    if (utterance != 0 && utterance <= g_silenced_through) return 1;  // abort this rendering
    std::lock_guard lock(g_handler_mutex);
    if (wav != nullptr && count > 0 && g_handler)
        g_handler(std::span<const int16_t>(reinterpret_cast<const int16_t*>(wav),
                                           static_cast<size_t>(count)));
    return 0;
}

std::string status_message(espeak_ng_STATUS status) {
    char text[256] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

// The audio libraries behind espeak-ng print their complaints (no sound
// card, no sound server) on stderr; the caller gets the reason as a
// result instead, and the terminal stays clean.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

// espeak-ng is set up once a process and never taken down: ending it and
// starting it again leaves its threads waiting for each other.
struct Engine {
    espeak_ng_STATUS status = ENS_OK;
    // The output mode espeak-ng was last set up in. Setting up playback a
    // second time makes it open its audio device again over the one it
    // still holds ("Entity exists"), after which it plays nothing; so
    // playback is set up once a process, and never again after a capture.
    std::optional<bool> playback;
    bool played = false;
};

Engine& engine() {
    static Engine* const the_engine = [] {
        auto* e = new Engine;
        QuietStderr quiet;
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        e->status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (e->status == ENS_OK) espeak_SetSynthCallback(on_synth);
        return e;
    }();
    return *the_engine;
}

// Whether an audio device opens, asked of the audio library espeak-ng
// plays through, with espeak-ng's own format (16-bit mono at its sample
// rate) and the library's own choice of device (the sound server, else
// ALSA's default). espeak-ng opens its device only when it first speaks
// and reports nothing back when that fails, so the device is opened here
// once and closed again, leaving espeak-ng untouched. Empty when it opens.
std::string probe_audio(int sample_rate) {
    QuietStderr quiet;
    audio_object* device = create_audio_device_object(nullptr, "yaro", "speech");
    if (device == nullptr) return "no audio device";
    std::string error;
    int status = audio_object_open(device, AUDIO_OBJECT_FORMAT_S16LE, static_cast<uint32_t>(sample_rate), 1);
    if (status != 0)
        error = std::string("no audio device: ") + audio_object_strerror(device, status);
    else
        audio_object_close(device);
    audio_object_destroy(device);
    return error;
}

}  // namespace

std::unique_ptr<EspeakSink> EspeakSink::open_playback(std::string& error, Options options) {
    return open(true, nullptr, error, std::move(options));
}

std::unique_ptr<EspeakSink> EspeakSink::open_capture(SampleHandler on_samples, std::string& error,
                                                     Options options) {
    return open(false, std::move(on_samples), error, std::move(options));
}

std::unique_ptr<EspeakSink> EspeakSink::open(bool playback, SampleHandler on_samples,
                                             std::string& error, Options options) {
    if (g_open.exchange(true)) {
        error = "espeak-ng is already in use by another sink";
        return nullptr;
    }
    auto fail = [&](const std::string& why) -> std::unique_ptr<EspeakSink> {
        error = why;
        g_open = false;
        return nullptr;
    };
    Engine& e = engine();
    if (e.status != ENS_OK)
        return fail("espeak-ng cannot load its data: " + status_message(e.status));
    if (playback && e.played && e.playback != true)
        return fail("espeak-ng cannot return to the audio device once it has been captured");
    if (playback) {
        std::string audio = probe_audio(espeak_ng_GetSampleRate());
        if (!audio.empty()) return fail(audio);
    }
    // Without ENOUTPUT_MODE_SYNCHRONOUS espeak-ng speaks on its own thread;
    // without ENOUTPUT_MODE_SPEAK_AUDIO it hands the samples to the callback.
    QuietStderr quiet;
    if (e.playback != playback) {
        auto mode = static_cast<espeak_ng_OUTPUT_MODE>(playback ? ENOUTPUT_MODE_SPEAK_AUDIO : 0);
        espeak_ng_STATUS status = espeak_ng_InitializeOutput(mode, 0, nullptr);
        if (status != ENS_OK) return fail("espeak-ng output: " + status_message(status));
        e.playback = playback;
        e.played = e.played || playback;
    }
    espeak_ng_STATUS status = espeak_ng_SetVoiceByName(options.voice.c_str());
    if (status != ENS_OK)
        return fail("espeak-ng has no voice " + options.voice + ": " + status_message(status));
    {
        std::lock_guard lock(g_handler_mutex);
        g_handler = std::move(on_samples);
    }
    return std::unique_ptr<EspeakSink>(
        new EspeakSink(espeak_ng_GetSampleRate(), std::move(options)));
}

EspeakSink::~EspeakSink() {
    // The sound ends with the process, and espeak-ng stays taken.
    if (ending_) return;
    silence(Silence{});
    espeak_Synchronize();
    {
        std::lock_guard lock(g_handler_mutex);
        g_handler = nullptr;
    }
    g_open = false;
}

void EspeakSink::apply(const VoiceLevels& levels) {
    // Parameters go into espeak-ng's queue in order with the text, so each
    // utterance gets the values set before it and not those of a later one.
    if (applied_ == levels) return;
    espeak_SetParameter(espeakVOLUME, levels.volume, 0);
    espeak_SetParameter(espeakPITCH, levels.pitch, 0);
    espeak_SetParameter(espeakRATE, levels.fast ? kEspeakFastRate : kEspeakNormalRate, 0);
    applied_ = levels;
}

void EspeakSink::utterance(const Utterance& spoken) {
    if (ending_) return;
    apply(voice_levels(spoken.voice));
    std::string text = speakable_text(spoken.text);
    void* number = reinterpret_cast<void*>(++g_last_utterance);
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 number);
}

void EspeakSink::silence(const Silence&) {
    if (ending_) return;
    g_silenced_through = g_last_utterance.load();
    espeak_Cancel();
    // The cancel drops queued parameter changes with the text.
    applied_.reset();
}

void EspeakSink::wait_until_done() {
    espeak_Synchronize();
}

}  // namespace synth
