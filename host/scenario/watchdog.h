#pragma once
// A thread that acts when the thread it watches has not checked in for too
// long. The scenario runner's machine runs its programs on the runner's
// thread, and the runner has control only at the machine's idle points: a
// program that loops without one would hold the thread for ever, and only
// another thread can still end the run.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

class Watchdog {
public:
    using Clock = std::chrono::steady_clock;

    // `expired` runs on the watchdog's own thread, once, after `limit` of
    // real time without a check-in; it is expected to end the process.
    Watchdog(Clock::duration limit, std::function<void()> expired);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The watched thread is doing its work: the limit counts from `now`.
    void check_in(Clock::time_point now) {
        last_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    }

private:
    void watch();

    const Clock::duration limit_;
    std::function<void()> expired_;
    std::atomic<Clock::rep> last_;
    std::mutex mutex_;
    std::condition_variable stop_wanted_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace host
