/*
 * Runs a callback on a second thread once check-ins stop for the limit; destruction sets the stop
 * flag under the mutex, wakes that thread and joins it.
 */
#include "host/scenario/watchdog.h"

#include <utility>

namespace host {

Watchdog::Watchdog(Clock::duration limit, std::function<void()> expired)
    : limit_(limit), expired_(std::move(expired)), last_(Clock::now().time_since_epoch().count()) {
    thread_ = std::thread([this] { watch(); });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stop_wanted_.notify_one();
    thread_.join();
}

void Watchdog::watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        Clock::time_point last{Clock::duration{last_.load(std::memory_order_relaxed)}};
        if (Clock::now() - last >= limit_) {
            lock.unlock();
            expired_();
            return;
        }
        // A check-in does not wake this wait: at the old deadline the loop reads last_ again and
        // waits for the later one.
        stop_wanted_.wait_until(lock, last + limit_, [this] { return stop_; });
    }
}

}  // namespace host
