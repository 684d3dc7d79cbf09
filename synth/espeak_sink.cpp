#include "synth/espeak_sink.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "synth/sound_device.h"
#include "synth/speakable_text.h"

namespace synth {

namespace {

// espeak-ng keeps one state per process.
std::atomic<bool> g_open{false};

struct Request {
    std::string text;
    VoiceLevels levels;
    uint64_t number;  // utterances are numbered from 1 upwards
};

std::string status_message(espeak_ng_STATUS status) {
    char text[256] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

// espeak-ng is set up once a process and never taken down: ending it and
// starting it again leaves it waiting for itself. It renders on the
// caller's thread (the sink's own) and hands every piece to the callback.
espeak_ng_STATUS engine_status() {
    static const espeak_ng_STATUS status = [] {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS result = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (result == ENS_OK)
            result = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        return result;
    }();
    return status;
}

}  // namespace

struct EspeakSink::State {
    SampleHandler on_samples;             // when captured
    std::unique_ptr<SoundDevice> device;  // when played
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Request> queue;
    uint64_t last = 0;       // the number of the last utterance queued
    uint64_t rendering = 0;  // the one being rendered, 0 for none
    bool stopping = false;
    // Every utterance up to this one is silenced: its pieces are refused
    // and its rendering stops at the next.
    std::atomic<uint64_t> silenced_through{0};
    // A capture's handler and a silence exclude each other, so that no
    // piece of a silenced utterance reaches the handler after the silence.
    std::mutex handler_mutex;
    std::optional<VoiceLevels> applied;  // the sink's thread only
    std::thread speaker;

    void run();
    void apply(const VoiceLevels& levels);
    // espeak-ng's callback, which has no user data: it runs on the sink's
    // thread, inside the rendering that thread started.
    static int on_synth(short* wav, int count, espeak_EVENT* events);
    static thread_local State* speaking;
};

thread_local EspeakSink::State* EspeakSink::State::speaking = nullptr;

int EspeakSink::State::on_synth(short* wav, int count, espeak_EVENT*) {
    State* state = speaking;
    if (state == nullptr) return 0;
    const uint64_t number = state->rendering;
    if (number <= state->silenced_through) return 1;  // stop this rendering
    if (wav == nullptr || count <= 0) return 0;
    std::span<const int16_t> samples(reinterpret_cast<const int16_t*>(wav),
                                     static_cast<size_t>(count));
    if (state->device) return state->device->play(number, samples) ? 0 : 1;
    std::lock_guard lock(state->handler_mutex);
    if (number <= state->silenced_through) return 1;
    if (state->on_samples) state->on_samples(samples);
    return 0;
}

void EspeakSink::State::apply(const VoiceLevels& levels) {
    if (applied == levels) return;
    espeak_SetParameter(espeakVOLUME, levels.volume, 0);
    espeak_SetParameter(espeakPITCH, levels.pitch, 0);
    espeak_SetParameter(espeakRATE, levels.fast ? kEspeakFastRate : kEspeakNormalRate, 0);
    applied = levels;
}

void EspeakSink::State::run() {
    speaking = this;
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex);
            rendering = 0;
            changed.notify_all();
            changed.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            request = std::move(queue.front());
            queue.pop_front();
            if (request.number <= silenced_through) continue;
            rendering = request.number;
        }
        apply(request.levels);
        espeak_Synth(request.text.c_str(), request.text.size() + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, nullptr);
    }
}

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
    espeak_ng_STATUS status = engine_status();
    if (status != ENS_OK) return fail("espeak-ng cannot load its data: " + status_message(status));
    status = espeak_ng_SetVoiceByName(options.voice.c_str());
    if (status != ENS_OK)
        return fail("espeak-ng has no voice " + options.voice + ": " + status_message(status));
    const int rate = espeak_ng_GetSampleRate();
    auto state = std::make_shared<State>();
    if (playback) {
        std::string why;
        state->device = SoundDevice::open(rate, why);
        if (!state->device) return fail(why);
    }
    state->on_samples = std::move(on_samples);
    espeak_SetSynthCallback(State::on_synth);
    state->speaker = std::thread([state] { state->run(); });
    return std::unique_ptr<EspeakSink>(new EspeakSink(rate, std::move(state)));
}

EspeakSink::~EspeakSink() {
    if (ending_) {
        // The sound ends with the process, and espeak-ng stays taken.
        SoundDevice::abandon(std::move(state_->device));
        state_->speaker.detach();
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->queue.clear();
        state_->silenced_through = state_->last;
    }
    state_->changed.notify_all();
    if (state_->device) state_->device->drop(state_->last);
    state_->speaker.join();
    state_->device.reset();
    g_open = false;
}

void EspeakSink::utterance(const Utterance& spoken) {
    if (ending_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(
            Request{speakable_text(spoken.text), voice_levels(spoken.voice), ++state_->last});
    }
    state_->changed.notify_all();
}

void EspeakSink::silence(const Silence&) {
    if (ending_) return;
    uint64_t through = 0;
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.clear();
        through = state_->last;
        state_->silenced_through = through;
    }
    if (state_->device) {
        state_->device->drop(through);
    } else {
        // A piece being handed to the capture's handler is through with it.
        std::lock_guard lock(state_->handler_mutex);
    }
}

void EspeakSink::wait_until_done() {
    {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->queue.empty() && state_->rendering == 0; });
    }
    if (state_->device) state_->device->wait_until_played();
}

}  // namespace synth
