/*
 * Plays 16-bit mono samples through pcaudiolib from a queue that one writer thread empties. play()
 * adds chunks tagged with a take number and blocks once about a second of sound is waiting; drop()
 * discards takes up to a number and has the thread flush the device; wait_until_played() has it
 * drain. Once the device is open, the library is called from that thread alone, so callers just
 * change the shared state under the mutex and notify. The thread shares ownership of that state,
 * which lets abandon() leave it running.
 */
#include "synth/sound_device.h"

#include <fcntl.h>
#include <pcaudiolib/audio.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace synth {

namespace {

// The audio library prints its complaints (no sound card, no sound server)
// on stderr; the caller gets the reason as a result instead.
class QuietStderr {
public:
    // Descriptors belong to the whole process, so what other threads write to stderr in this scope
    // vanishes too.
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

struct Chunk {
    // Takes count upwards from 1: dropped_through starts at 0, so a take numbered 0 would be
    // refused.
    uint64_t take;
    std::vector<int16_t> samples;
    size_t played = 0;  // handed to the device
};

}  // namespace

struct SoundDevice::State {
    audio_object* device = nullptr;
    size_t piece = 0;  // samples handed to the device at a time
    size_t most = 0;   // samples queued before play() waits
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Chunk> queue;
    size_t queued = 0;  // samples in the queue not yet handed over
    uint64_t dropped_through = 0;
    bool flush = false;         // the device's own buffer is to be dropped
    bool writing = false;       // a piece is being handed over
    uint64_t drains_asked = 0;  // waits for the device to play out what it holds
    uint64_t drains_done = 0;
    bool stopping = false;
    std::thread writer;

    void run();
};

void SoundDevice::State::run() {
    std::vector<int16_t> samples;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            writing = false;
            changed.notify_all();
            changed.wait(lock, [&] {
                return stopping || flush || !queue.empty() || drains_asked > drains_done;
            });
            // Tested before stopping, so a drop() just before destruction still empties the device
            // before it is closed. The flag is cleared under the lock, so a drop() during the
            // flush asks for another.
            if (flush) {
                flush = false;
                lock.unlock();
                audio_object_flush(device);
                continue;
            }
            if (stopping) break;
            if (queue.empty()) {
                // Copied before unlocking: if a second waiter raises the count from 3 to 4 during
                // the drain, 3 is recorded as done and another drain follows.
                const uint64_t asked = drains_asked;
                lock.unlock();
                audio_object_drain(device);
                lock.lock();
                drains_done = asked;
                continue;
            }
            Chunk& front = queue.front();
            size_t count = std::min(piece, front.samples.size() - front.played);
            // The piece is copied because drop() may erase its chunk while the write runs
            // unlocked.
            samples.assign(
                front.samples.begin() + static_cast<std::ptrdiff_t>(front.played),
                front.samples.begin() + static_cast<std::ptrdiff_t>(front.played + count));
            front.played += count;
            queued -= count;
            if (front.played == front.samples.size()) queue.pop_front();
            // The queue may already be empty while its last piece is still being written;
            // wait_until_played() relies on this flag to tell.
            writing = true;
            changed.notify_all();
        }
        // Blocks while the device's buffer is full: for about a piece's time.
        audio_object_write(device, samples.data(), samples.size() * sizeof(int16_t));
    }
    audio_object_close(device);
    audio_object_destroy(device);
}

std::unique_ptr<SoundDevice> SoundDevice::open(int sample_rate, std::string& error) {
    auto state = std::make_shared<State>();
    {
        QuietStderr quiet;
        state->device = create_audio_device_object(nullptr, "yaro", "speech");
        if (state->device == nullptr) {
            error = "no audio device";
            return nullptr;
        }
        int status = audio_object_open(state->device, AUDIO_OBJECT_FORMAT_S16LE,
                                       static_cast<uint32_t>(sample_rate), 1);
        if (status != 0) {
            error = std::string("no audio device: ") + audio_object_strerror(state->device, status);
            audio_object_destroy(state->device);
            return nullptr;
        }
    }
    constexpr int kPieceMs = 10;
    // At 22050 samples a second a piece is 220 samples and the queue limit 22050. The minimum of 1
    // keeps rates below 100 from giving empty pieces that never use up a chunk.
    state->piece = static_cast<size_t>(std::max(1, sample_rate * kPieceMs / 1000));
    state->most = static_cast<size_t>(sample_rate);
    state->writer = std::thread([state] { state->run(); });
    return std::unique_ptr<SoundDevice>(new SoundDevice(state));
}

SoundDevice::~SoundDevice() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->queue.clear();
        state_->queued = 0;
    }
    state_->changed.notify_all();
    state_->writer.join();
}

void SoundDevice::abandon(std::unique_ptr<SoundDevice> device) {
    if (!device) return;
    // The writer keeps its own reference to the state. With state_ empty, the destructor returns
    // without stopping or joining it.
    device->state_->writer.detach();
    device->state_.reset();
}

bool SoundDevice::play(uint64_t take, std::span<const int16_t> samples) {
    std::unique_lock lock(state_->mutex);
    // The limit is tested before adding, so a chunk may overshoot it: 22000 queued plus 1000 makes
    // 23000. Dropping this take also ends the wait, and the samples are refused.
    state_->changed.wait(
        lock, [&] { return take <= state_->dropped_through || state_->queued < state_->most; });
    if (take <= state_->dropped_through) return false;
    state_->queue.push_back(Chunk{take, {samples.begin(), samples.end()}});
    state_->queued += samples.size();
    state_->changed.notify_all();
    return true;
}

void SoundDevice::drop(uint64_t through) {
    {
        std::lock_guard lock(state_->mutex);
        state_->dropped_through = std::max(state_->dropped_through, through);
        std::erase_if(state_->queue, [&](const Chunk& chunk) { return chunk.take <= through; });
        // Recounted from what remains: a kept chunk of 500 samples with 220 handed over counts as
        // 280.
        state_->queued = 0;
        for (const Chunk& chunk : state_->queue)
            state_->queued += chunk.samples.size() - chunk.played;
        state_->flush = true;
    }
    state_->changed.notify_all();
}

void SoundDevice::wait_until_played() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->queue.empty() && !state_->writing; });
    // The ticket is taken once the last piece is written, so the drain that answers it covers that
    // piece.
    const uint64_t asked = ++state_->drains_asked;
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] { return state_->drains_done >= asked || state_->stopping; });
}

}  // namespace synth
