#pragma once
// 16-bit mono samples played on the host's audio device (the sound server,
// else ALSA's default) by a thread of the device's own, so that nobody who
// hands it sound waits while it plays. It hands the device small pieces, so
// that the device holds only a short stretch (the audio library's own
// latency), and drops everything at once on request: what is queued here
// and what the device holds.
//
// Sound comes in takes, numbered upwards; dropping through a take refuses
// that take's samples from then on, even those handed over a moment after.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace synth {

class SoundDevice {
public:
    // Nothing, and `error` says why, when no device opens.
    static std::unique_ptr<SoundDevice> open(int sample_rate, std::string& error);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Queues the samples of `take`. Waits only while more than a second is
    // queued (speech is rendered far faster than it is played), and not
    // once the take is dropped; false when the take is dropped.
    bool play(uint64_t take, std::span<const int16_t> samples);
    // Forgets every take up to `through`: queued, held by the device, or
    // handed over later. Never waits for sound.
    void drop(uint64_t through);
    // Blocks until everything queued has been played: for the last words
    // of a process, and for tests.
    void wait_until_played();

    // For a process about to end: the device's thread is left to end with
    // it, and nothing waits for it.
    static void abandon(std::unique_ptr<SoundDevice> device);

private:
    struct State;
    explicit SoundDevice(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace synth
