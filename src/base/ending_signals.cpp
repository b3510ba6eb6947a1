/*
 * Saves the process's signal actions, or the calling thread's signal mask, on construction and
 * puts them back on destruction, so nested guards must end in reverse order.
 */
#include "base/ending_signals.hpp"

#include <pthread.h>

namespace orvex {

EndingSignalGuard::EndingSignalGuard(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndingSignals) {
        sigaddset(&action.sa_mask, sig);
    }
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        // Looks before installing: under nohup SIGHUP is already SIG_IGN, so installed_ stays
        // false and the destructor leaves it alone.
        installed_[i] = sigaction(kEndingSignals[i], nullptr, &previous_[i]) == 0 &&
                        previous_[i].sa_handler != SIG_IGN &&
                        sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

EndingSignalGuard::~EndingSignalGuard() {
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (installed_[i]) {
            sigaction(kEndingSignals[i], &previous_[i], nullptr);
        }
    }
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kEndingSignals) {
        sigaddset(&held, sig);
    }
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

// Restoring the saved mask, not unblocking, keeps an outer hold in force.
EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void redeliverWithDefaultAction(int sig) {
    // Must precede raise, or the signal would enter the handler again.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace orvex
