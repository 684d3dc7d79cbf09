// From an utterance's carriage return (the moment the synthesizer hands the
// utterance to its sinks) to espeak-ng's first sample that is not silence,
// for a short word and a line, each after the one before was spoken to its
// end, and after it was cut off by a silence (Ctrl-X) as the controller's
// next keystroke does. Rendered into a buffer rather than played: the audio
// device's own latency comes on top.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <span>
#include <string>

#include "synth/espeak_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

// Well above the noise of a rendering's silent lead-in.
constexpr int kAudible = 300;

void first_sound(benchmark::State& state, const std::string& text, bool cut_off) {
    std::atomic<bool> waiting{false};
    std::atomic<int64_t> heard_at{0};
    std::string error;
    auto sink = synth::EspeakSink::open_capture(
        [&](std::span<const int16_t> samples) {
            if (!waiting.load()) return;
            for (int16_t sample : samples) {
                if (std::abs(sample) < kAudible) continue;
                heard_at.store(Clock::now().time_since_epoch().count());
                waiting.store(false);
                return;
            }
        },
        error, {});
    if (!sink) {
        state.SkipWithError(("espeak-ng is not usable here: " + error).c_str());
        return;
    }
    for (auto _ : state) {
        heard_at.store(0);
        waiting.store(true);
        const Clock::time_point start = Clock::now();
        sink->utterance({text, {}, 0});
        while (waiting.load()) {
        }
        state.SetIterationTime(
            std::chrono::duration<double>(Clock::time_point(Clock::duration(heard_at.load())) - start)
                .count());
        if (cut_off) sink->silence({});
        sink->wait_until_done();
    }
}

const char kLine[] = "the quick brown fox jumps over the lazy dog and runs away into the woods";

void BM_EspeakFirstSoundOfAWord(benchmark::State& state) { first_sound(state, "hello", false); }
BENCHMARK(BM_EspeakFirstSoundOfAWord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EspeakFirstSoundOfALine(benchmark::State& state) { first_sound(state, kLine, false); }
BENCHMARK(BM_EspeakFirstSoundOfALine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EspeakFirstSoundOfALineAfterASilence(benchmark::State& state) {
    first_sound(state, kLine, true);
}
BENCHMARK(BM_EspeakFirstSoundOfALineAfterASilence)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
