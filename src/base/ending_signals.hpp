#pragma once

#include <array>
#include <csignal>

namespace orvex {

// The signals whose default action ends the program, sent when the user or the system
// wants it gone: SIGINT, SIGTERM, SIGQUIT, SIGHUP.
inline constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGQUIT, SIGHUP};

// Routes the ending signals through handler while it lives, each blocking all of them.
// A signal the program was told to ignore stays ignored.
class EndingSignalGuard {
public:
    explicit EndingSignalGuard(void (*handler)(int));
    ~EndingSignalGuard();
    EndingSignalGuard(const EndingSignalGuard&) = delete;
    EndingSignalGuard& operator=(const EndingSignalGuard&) = delete;

private:
    std::array<struct sigaction, kEndingSignals.size()> previous_{};
    std::array<bool, kEndingSignals.size()> installed_{};
};

// Holds the ending signals back while it lives (they stay pending), for steps that a
// handler must see either not begun or complete.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

// A handler's last step: the signal stays blocked until the handler returns; then it is
// delivered again and has its usual effect. Async-signal-safe.
void redeliverWithDefaultAction(int sig);

}  // namespace orvex
