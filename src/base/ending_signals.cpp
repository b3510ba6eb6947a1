#include "base/ending_signals.hpp"

namespace orvex {

EndingSignalGuard::EndingSignalGuard(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndingSignals) {
        sigaddset(&action.sa_mask, sig);
    }
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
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

void redeliverWithDefaultAction(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace orvex
