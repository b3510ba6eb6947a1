#pragma once

namespace orvex {

// Ctrl-C while the program waits on the service: a handler of SIGINT that wants the
// work in progress given up (rather than the program ended on the spot) says so here,
// and a transfer in flight gives up at its next look. Async-signal-safe.
void requestInterrupt() noexcept;
bool interruptRequested() noexcept;

// While it lives, SIGINT asks (afresh: an earlier request is forgotten) for the interruption
// instead of ending the program. A SIGINT the program was told to ignore stays ignored.
class InterruptOnSigint {
public:
    InterruptOnSigint();
    ~InterruptOnSigint();
    InterruptOnSigint(const InterruptOnSigint&) = delete;
    InterruptOnSigint& operator=(const InterruptOnSigint&) = delete;

private:
    bool installed_ = false;
};

}  // namespace orvex
