#pragma once
// Speech through espeak-ng. Each utterance is spoken with the volume, pitch
// and rate last set before it (voice_levels.h: rate letter E is espeak-ng's
// normal 175 words a minute, C is 260); the mode command 'M' that the
// controller sends at start-up asks nothing of espeak-ng, which is always
// ready for text, and is left alone. A silence (Ctrl-X) stops the sound at
// once and drops whatever was queued behind it.
//
// No call into the sink waits for sound: an utterance is queued for a
// thread of the sink's own, which renders it with espeak-ng (in its
// retrieval mode) and hands the samples to a sound device of its own
// (sound_device.h) or to the capture's handler; a silence empties that
// queue, stops the rendering at its next piece and drops what the device
// was given. espeak-ng's own playback, whose cancel waits while the sound
// server plays out what it holds (seconds on a server with a long
// latency), is not used. The library has one state per process: one sink
// can be open at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "synth/sink.h"
#include "synth/voice_levels.h"

namespace synth {

constexpr int kEspeakNormalRate = 175;  // words a minute
constexpr int kEspeakFastRate = 260;

class EspeakSink : public Sink {
  public:
    // Samples as espeak-ng renders them, on the sink's thread.
    using SampleHandler = std::function<void(std::span<const int16_t> samples)>;

    struct Options {
        std::string voice = "en";
    };

    // Speaks on the host's audio device. Nothing, and `error` says why, when
    // espeak-ng or its data cannot be loaded or no audio device opens.
    static std::unique_ptr<EspeakSink> open_playback(std::string& error, Options options);
    // Renders into `on_samples` instead of a device: how the sound is
    // measured without playing it.
    static std::unique_ptr<EspeakSink> open_capture(SampleHandler on_samples, std::string& error,
                                                    Options options);
    ~EspeakSink() override;
    EspeakSink(const EspeakSink&) = delete;
    EspeakSink& operator=(const EspeakSink&) = delete;

    void utterance(const Utterance& spoken) override;
    void silence(const Silence& silence) override;

    // For a process about to end: what is being said stops with it. The
    // sink says nothing more and closing it waits for nothing: its threads
    // end with the process. No other sink opens in this process afterwards.
    void end_with_the_process() { ending_ = true; }

    int sample_rate() const { return sample_rate_; }
    // Blocks until everything queued has been rendered or cut off, and
    // played when there is a sound device.
    void wait_until_done();

  private:
    struct State;
    EspeakSink(int sample_rate, std::shared_ptr<State> state)
        : sample_rate_(sample_rate), state_(std::move(state)) {}
    static std::unique_ptr<EspeakSink> open(bool playback, SampleHandler on_samples,
                                            std::string& error, Options options);

    int sample_rate_;
    std::shared_ptr<State> state_;
    bool ending_ = false;
};

}  // namespace synth
