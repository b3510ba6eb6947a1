#pragma once

#include <sys/types.h>

#include <chrono>

namespace orvex {

// Time as one thread lives it: the steady clock less the time the thread stood ready to
// run while the machine ran other work (the kernel's run delay). A limit on this clock
// bounds how long work and its waits for others take, not how busy the machine is; a
// thread that sleeps waiting for a reply spends this time as fast as the steady clock.
// Where the kernel does not report run delays, it is the steady clock.
class OwnClock {
public:
    // Starts at zero now, for the calling thread.
    OwnClock();

    // The time since the start; may be read from any thread of the process. The kernel
    // adds a wait for a CPU to the run delay only once the thread runs again, so while
    // the thread is still waiting, that wait shows here as time spent (see Progress).
    std::chrono::nanoseconds elapsed() const;

    // Where the thread is in its life, for telling a thread that waits for a CPU from
    // one that runs or sleeps.
    struct Progress {
        std::chrono::nanoseconds ran{};  // time on a CPU
        unsigned long long slices = 0;   // times it was given a CPU
        bool readyToRun = false;         // running or waiting for a CPU, not asleep
    };
    Progress progress() const;

    // Whether the thread stood ready to run from `before` to now without running: it is
    // waiting for a CPU, and elapsed() counts that wait for now.
    bool waitingForCPU(const Progress& before) const;

private:
    pid_t tid_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::nanoseconds startDelay_;
};

}  // namespace orvex
