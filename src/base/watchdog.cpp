#include "base/watchdog.hpp"

namespace orvex {

namespace {

// Long enough for a thread on a CPU to show that it ran (the kernel adds up its time on
// each clock tick, at least every 10 ms).
constexpr auto kProbe = std::chrono::milliseconds(20);

}  // namespace

Watchdog::Watchdog(const OwnClock& clock, std::chrono::nanoseconds bound, void (*expire)()) {
    thread_ = std::thread([this, &clock, bound, expire] {
        std::unique_lock lock(mutex_);
        const auto disarmed = [this] { return disarmed_; };
        for (;;) {
            // The clock runs no faster than the steady one: a wait for what is left of
            // the bound never passes it.
            const auto left = bound - clock.elapsed();
            if (left > std::chrono::nanoseconds(0)) {
                if (wake_.wait_for(lock, left, disarmed)) return;
                continue;
            }
            // The clock counts a wait for a CPU that is still going on until the thread
            // runs again: a probe tells that wait from time spent running or waiting
            // for others, and the bound is checked again once the wait is counted.
            const OwnClock::Progress before = clock.progress();
            if (wake_.wait_for(lock, kProbe, disarmed)) return;
            if (!clock.waitingForCPU(before) && clock.elapsed() >= bound) break;
        }
        expire();
    });
}

Watchdog::~Watchdog() { disarm(); }

void Watchdog::disarm() {
    {
        const std::lock_guard lock(mutex_);
        disarmed_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

}  // namespace orvex
