// espeak-ng rendering into memory: what reaches the sound device in real
// use, measured instead of played.

#include "synth/espeak_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "synth/parser.h"

namespace synth {
namespace {

// Gathers the samples the sink hands to its handler. The lock is needed because the tests read the
// recording while a rendering may still be adding to it from another thread.
class Recorder {
public:
    // The handler keeps a pointer to this recorder, so the recorder must outlive whatever sink
    // holds the handler.
    EspeakSink::SampleHandler handler() {
        return [this](std::span<const int16_t> samples) {
            std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), samples.begin(), samples.end());
        };
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }
    std::vector<int16_t> since(size_t start) const {
        std::lock_guard lock(mutex_);
        // A start past the end is clamped and gives an empty vector. The result is a copy, so it
        // can be measured after the lock is released.
        return {samples_.begin() + static_cast<std::ptrdiff_t>(std::min(start, samples_.size())),
                samples_.end()};
    }

private:
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
};

// The sum is a double because one squared 16-bit sample can reach 2^30, and a few of those
// overflow an int. An empty recording counts as 0, which fails the loudness checks instead of
// dividing by zero.
double rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// The fundamental of a sustained vowel: the loudest fifth of a second,
// smoothed until its harmonics and formants are gone (two moving averages
// of 2 ms, nulls from 500 Hz up), crosses zero twice a period.
double fundamental_hz(const std::vector<int16_t>& samples, int rate) {
    const size_t window = static_cast<size_t>(rate / 5);
    if (samples.size() <= window) return 0;
    size_t best_start = 0;
    double best_energy = -1;
    // Windows overlap by three quarters, so the loudest stretch is found to within a twentieth of
    // a second. On equal energy the earlier window stays.
    for (size_t start = 0; start + window < samples.size(); start += window / 4) {
        double energy = 0;
        for (size_t i = start; i < start + window; ++i) energy += double(samples[i]) * samples[i];
        if (energy > best_energy) best_energy = energy, best_start = start;
    }
    std::vector<double> smooth(samples.begin() + static_cast<std::ptrdiff_t>(best_start),
                               samples.begin() + static_cast<std::ptrdiff_t>(best_start + window));
    // At 22050 Hz, for example, this is 44 samples, and an average over 44 samples cancels 22050 /
    // 44 = 501 Hz and its multiples.
    const size_t width = static_cast<size_t>(rate / 500);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> out(smooth.size(), 0);
        double sum = 0;
        for (size_t i = 0; i < smooth.size(); ++i) {
            sum += smooth[i];
            // A running sum: each step adds the newest sample and drops the one that left the
            // window. Until `width` samples are in, the sum is partial but still divided by the
            // full width, so the start of each pass is a ramp.
            if (i >= width) sum -= smooth[i - width];
            out[i] = sum / double(width);
        }
        smooth = std::move(out);
    }
    int crossings = 0;
    // Skips the ramps of both passes, which are not yet a true average.
    for (size_t i = 2 * width + 1; i < smooth.size(); ++i)
        if ((smooth[i - 1] < 0) != (smooth[i] < 0)) ++crossings;
    // The time divided by leaves out the skipped start too. At 22050 Hz the window is 4410
    // samples, of which 4322 or 0.196 s count; 40 crossings are 20 periods, so about 102 Hz.
    return crossings / 2.0 / (double(smooth.size() - 2 * width) / rate);
}

Utterance said(std::string text, std::optional<int> volume = {}, std::optional<int> pitch = {}) {
    return Utterance{std::move(text), Voice{volume, pitch, std::nullopt}, 0};
}

class EspeakSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A skip here keeps the test body from running, so the tests use `sink_` without a null
        // check.
        sink_ = EspeakSink::open_capture(recorder_.handler(), error, {});
        if (!sink_) GTEST_SKIP() << "espeak-ng is not usable here: " << error;
    }
    // Speaks and waits for the whole rendering; returns its samples.
    std::vector<int16_t> render(const Utterance& spoken) {
        // The position is taken before speaking, and the samples are read only after the wait;
        // otherwise the result would hold earlier sound or miss the end of this one.
        size_t start = recorder_.size();
        sink_->utterance(spoken);
        sink_->wait_until_done();
        return recorder_.since(start);
    }

    // Declared before the sink so that it is destroyed after it, as the sink's handler points into
    // it.
    Recorder recorder_;
    std::unique_ptr<EspeakSink> sink_;
};

TEST_F(EspeakSinkTest, AnUtteranceBecomesSoundNotSilence) {
    std::vector<int16_t> samples = render(said("system ready"));
    double seconds = double(samples.size()) / sink_->sample_rate();
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 5.0);
    EXPECT_GT(rms(samples), 500.0) << "the rendering is (nearly) silent";
}

// From the first loud sample to the last: the stretch that sounds, without
// the silence espeak-ng renders around it.
size_t sounding_samples(const std::vector<int16_t>& samples) {
    constexpr int kLoud = 1000;
    auto loud = [](int16_t s) { return s > kLoud || s < -kLoud; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return first == samples.end() ? 0 : static_cast<size_t>(last.base() - first);
}

TEST_F(EspeakSinkTest, TheCodePagesLettersAreSpokenNotDropped) {
    // The controller sends the PC's bytes: "caf" and 0x82, code page 437's é.
    const size_t caf = sounding_samples(render(said("caf")));
    const size_t cafe = sounding_samples(render(said("caf\x82")));
    ASSERT_GT(caf, 0u) << "caf was not heard";
    EXPECT_GT(cafe, caf + static_cast<size_t>(sink_->sample_rate()) / 20)
        << "café sounds " << cafe << " samples, caf " << caf;
}

TEST_F(EspeakSinkTest, EachUtteranceHasTheVolumeAndPitchLastSet) {
    // As the controller sends them: the values come before the text, and
    // stay until they are sent again.
    std::vector<std::vector<int16_t>> spoken;
    Parser parser;
    auto send = [&](const std::string& bytes) {
        for (char c : bytes) {
            Parser::Result result = parser.feed(static_cast<uint8_t>(c));
            // Commands give no utterance of their own; they only show in the voice of the
            // utterances that follow.
            if (result.kind == Parser::Result::Kind::kUtterance)
                spoken.push_back(render(Utterance{result.text, result.voice, 0}));
        }
    };
    // The literals are split because a hex escape takes in every hex digit after it: "\x053" would
    // be one character. The first vowel is spoken at volume 3 and pitch 24, the next two at volume
    // 15, the last two at volume 12 with pitch 3 and then 45.
    send(
        "\x05"
        "3V\x05"
        "24P\r"
        "aaaaaaaah\r");
    send(
        "\x05"
        "15V\r"
        "aaaaaaaah\r"
        "aaaaaaaah\r");
    send(
        "\x05"
        "12V\x05"
        "3P\r"
        "aaaaaaaah\r");
    send(
        "\x05"
        "45P\r"
        "aaaaaaaah\r");
    ASSERT_EQ(spoken.size(), 5u);
    EXPECT_GT(rms(spoken[1]), 2.0 * rms(spoken[0]));
    EXPECT_GT(rms(spoken[2]), 2.0 * rms(spoken[0])) << "the volume did not stay";

    // These two share volume 12 and differ only in pitch, so loudness plays no part in the
    // comparison.
    double low_hz = fundamental_hz(spoken[3], sink_->sample_rate());
    double high_hz = fundamental_hz(spoken[4], sink_->sample_rate());
    EXPECT_GT(high_hz, 1.3 * low_hz) << "low " << low_hz << " Hz, high " << high_hz << " Hz";
}

TEST_F(EspeakSinkTest, SilenceCutsALongUtteranceShort) {
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "This is sentence number " + std::to_string(i) + " of a long text read aloud. ";
    // The full rendering is the yardstick for the cut one below.
    size_t whole = render(said(text)).size();
    ASSERT_GT(whole, static_cast<size_t>(sink_->sample_rate()) * 10) << "the long text is not long";

    size_t start = recorder_.size();
    sink_->utterance(said(text));
    // The silence must fall into a rendering that has begun, so the loop waits for the first
    // samples; the deadline turns a sink that renders nothing into a failure instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder_.size() == start && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(recorder_.size(), start) << "nothing was rendered";
    sink_->silence(Silence{});
    // Read after `silence` has returned. The pause that follows gives late samples time to arrive,
    // and the count must still be the same.
    size_t at_silence = recorder_.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sink_->wait_until_done();
    size_t cut = recorder_.size() - start;
    EXPECT_LT(cut, whole / 4) << "cut " << cut << " of " << whole << " samples";
    EXPECT_EQ(recorder_.size(), at_silence) << "sound went on after the silence";

    // The sink speaks again after a silence.
    EXPECT_GT(render(said("again")).size(), 0u);
}

TEST_F(EspeakSinkTest, AfterASilenceOnlyTheNewUtteranceIsRendered) {
    // As typing does: a key's echo cuts off what was being said and what
    // was queued behind it, and is said itself, whole.
    const size_t again = render(said("again")).size();
    std::string text;
    for (int i = 0; i < 6; ++i) text += "This is sentence number " + std::to_string(i) + ". ";
    for (int key = 0; key < 5; ++key) {
        size_t start = recorder_.size();
        sink_->utterance(said(text));
        sink_->utterance(said(text));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (recorder_.size() == start && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        sink_->silence(Silence{});
        size_t at_silence = recorder_.size();
        sink_->utterance(said("again"));
        sink_->wait_until_done();
        // Give or take the few milliseconds of lead-in espeak-ng renders
        // after a rendering it stopped; a piece of the old text is more.
        const double heard = double(recorder_.size() - at_silence);
        EXPECT_NEAR(heard, double(again), sink_->sample_rate() / 50.0) << "key " << key;
    }
}

// Passes on hosts with and without a sound device, and plays nothing on either.
TEST(EspeakPlayback, OpensOnTheAudioDeviceOrSaysThereIsNone) {
    std::string error;
    std::unique_ptr<EspeakSink> sink = EspeakSink::open_playback(error, {});
    if (sink) {
        EXPECT_GT(sink->sample_rate(), 0);
        return;
    }
    EXPECT_NE(error.find("no audio device"), std::string::npos) << error;
    // The library is left as it was: capture still opens.
    EXPECT_NE(EspeakSink::open_capture([](std::span<const int16_t>) {}, error, {}), nullptr)
        << error;
}

}  // namespace
}  // namespace synth
