#include "base/watchdog.hpp"

namespace orvex {

Watchdog::Watchdog(std::chrono::steady_clock::time_point deadline, void (*expire)()) {
    thread_ = std::thread([this, deadline, expire] {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_until(lock, deadline, [this] { return disarmed_; })) expire();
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
