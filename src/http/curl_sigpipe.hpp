#pragma once

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace orvex::http {

// With CURLOPT_NOSIGNAL libcurl leaves SIGPIPE alone, and a TLS write to a connection
// the server closed would raise it and end the program. Blocking it for the transfer
// and discarding one raised meanwhile keeps the process-wide disposition untouched.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;
    ~SigpipeBlock() {
        if (!blocked_) {
            return;
        }
        sigset_t pending;
        sigpending(&pending);
        if (!alreadyPending_ && sigismember(&pending, SIGPIPE) == 1) {
            timespec now{0, 0};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool alreadyPending_ = false;
    bool blocked_ = false;
};

}  // namespace orvex::http
