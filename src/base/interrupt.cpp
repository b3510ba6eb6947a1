#include "base/interrupt.hpp"

#include <csignal>

namespace orvex {

namespace {

volatile std::sig_atomic_t interrupted = 0;

// SIGINT's previous disposition, restored when the wait ends; one wait at a time.
struct sigaction previousAction {};

void noteInterrupt(int) { requestInterrupt(); }

}  // namespace

void requestInterrupt() noexcept { interrupted = 1; }

bool interruptRequested() noexcept { return interrupted != 0; }

InterruptOnSigint::InterruptOnSigint() {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a sleep or a poll in progress returns early and looks again.
    installed_ = sigaction(SIGINT, nullptr, &previousAction) == 0 &&
                 previousAction.sa_handler != SIG_IGN && sigaction(SIGINT, &action, nullptr) == 0;
}

InterruptOnSigint::~InterruptOnSigint() {
    if (installed_) {
        sigaction(SIGINT, &previousAction, nullptr);
    }
}

}  // namespace orvex
