#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/own_clock.hpp"

namespace orvex {

// Ends the process through `expire` (which must not return: it calls _exit) when the
// working thread's own clock passes the bound before disarm(): time the machine keeps
// that thread waiting for a CPU does not count (OwnClock), so a busy machine never cuts
// the work short. For work whose time limit must hold whatever the work is stuck in, a
// read of a pipe or a name lookup included. disarm() waits while an expiry is under way,
// so once it returns nothing of the expiry can interleave with what the caller does
// next. The clock must outlive the watchdog.
class Watchdog {
public:
    Watchdog(const OwnClock& clock, std::chrono::nanoseconds bound, void (*expire)());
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
