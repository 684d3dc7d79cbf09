#pragma once
// Speech through espeak-ng. Each utterance is spoken with the volume, pitch
// and rate last set before it (voice_levels.h: rate letter E is espeak-ng's
// normal 175 words a minute, C is 260); the mode command 'M' that the
// controller sends at start-up asks nothing of espeak-ng, which is always
// ready for text, and is left alone. A silence (Ctrl-X) stops the sound at
// once and drops whatever was queued behind it.
//
// espeak-ng queues the text and speaks on a thread of its own, so the
// machine never waits for speech. The library has one state per process:
// one sink can be open at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "synth/sink.h"
#include "synth/voice_levels.h"

namespace synth {

constexpr int kEspeakNormalRate = 175;  // words a minute
constexpr int kEspeakFastRate = 260;

class EspeakSink : public Sink {
  public:
    // Samples as espeak-ng renders them, on its own thread.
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
    // sink says nothing more and closing it waits for nothing, where
    // espeak-ng's own cancel, which a silence and the close use, waits
    // while the audio device plays out what it was given (over a second
    // on a sound server with a long latency). No other sink opens in this
    // process afterwards.
    void end_with_the_process() { ending_ = true; }

    int sample_rate() const { return sample_rate_; }
    // Blocks until everything queued has been spoken or cut off.
    void wait_until_done();

  private:
    EspeakSink(int sample_rate, Options options)
        : sample_rate_(sample_rate), options_(std::move(options)) {}
    static std::unique_ptr<EspeakSink> open(bool playback, SampleHandler on_samples,
                                            std::string& error, Options options);
    void apply(const VoiceLevels& levels);

    int sample_rate_;
    Options options_;
    std::optional<VoiceLevels> applied_;
    bool ending_ = false;
};

}  // namespace synth
