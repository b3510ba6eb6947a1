#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvex {

// Ends the process through `expire` (which must not return: it calls _exit) when the
// deadline passes before disarm(). For work whose time limit must hold whatever the
// work is stuck in, a read of a pipe or a name lookup included. disarm() waits while an
// expiry is under way, so once it returns nothing of the expiry can interleave with
// what the caller does next.
class Watchdog {
public:
    Watchdog(std::chrono::steady_clock::time_point deadline, void (*expire)());
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void disarm();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool disarmed_ = false;
    std::thread thread_;
};

}  // namespace orvex
