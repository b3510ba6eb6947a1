/*
 * Carries bytes over one socket, plain or through OpenSSL, without blocking past a deadline. Each
 * operation is tried first; when it would block, await polls for the direction needed and the
 * operation is tried again. With TLS, awaitTls turns OpenSSL's answer into that wait or marks the
 * connection broken. Call open first and stop if it fails, because receive and sendAll look only
 * at ssl_ to choose between TLS and the bare socket.
 */
#include "connection.hpp"

#include <fcntl.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace orvex::emulator {

Connection::Connection(int fd, SSL_CTX* tls) : fd_(fd) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (tls != nullptr) {
        ssl_ = SSL_new(tls);
        if (ssl_ != nullptr && SSL_set_fd(ssl_, fd_) != 1) {
            SSL_free(ssl_);
            ssl_ = nullptr;
        }
        // A TLS setup failure is remembered here, so that open fails instead of taking the null
        // ssl_ for a plain connection.
        tlsBroken_ = ssl_ == nullptr;
    }
}

Connection::~Connection() {
    if (ssl_ != nullptr) {
        // A close notify belongs only to a finished handshake with no fatal fault since. It must
        // go out before the socket is shut down.
        if (!tlsBroken_ && SSL_is_init_finished(ssl_)) {
            ERR_clear_error();
            SSL_shutdown(ssl_);  // one try: the peer's answer is not waited for
        }
        SSL_free(ssl_);
    }
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
}

bool Connection::await(short events, Clock::time_point until) {
    for (;;) {
        // Worked out again each round, so interrupted polls do not extend the wait. Rounding up
        // keeps a remaining 0.3 ms from becoming a zero timeout that gives up early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{fd_, events, 0};
        // A deadline already passed gives a negative number, which poll would take as no limit;
        // clamped to 0, it still checks once.
        int n = ::poll(&p, 1, static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX)));
        if (n > 0) {
            return true;  // ready, or the peer's end or an error, which the next call reports
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool Connection::awaitReadable(Clock::time_point until) {
    // Bytes OpenSSL has already decrypted are no longer in the socket, so poll alone would miss
    // them.
    return (ssl_ != nullptr && SSL_pending(ssl_) > 0) || await(POLLIN, until);
}

bool Connection::awaitWritable(Clock::time_point until) { return await(POLLOUT, until); }

bool Connection::awaitTls(int result, Clock::time_point deadline) {
    // Either direction can be asked for, whatever the call was: a read may need to write and the
    // reverse. The answer also depends on the thread's error queue, hence ERR_clear_error before
    // each TLS call.
    switch (SSL_get_error(ssl_, result)) {
        case SSL_ERROR_WANT_READ:
            return await(POLLIN, deadline);
        case SSL_ERROR_WANT_WRITE:
            return await(POLLOUT, deadline);
        default:
            tlsBroken_ = true;
            return false;
    }
}

bool Connection::open(Clock::time_point deadline) {
    if (ssl_ == nullptr) {
        return !tlsBroken_;
    }
    for (;;) {
        ERR_clear_error();
        int r = SSL_accept(ssl_);
        if (r == 1) {
            return true;
        }
        if (!awaitTls(r, deadline)) {
            return false;
        }
    }
}

ssize_t Connection::receive(char* into, std::size_t size, Clock::time_point deadline) {
    size = std::min<std::size_t>(size, INT_MAX);
    for (;;) {
        if (ssl_ != nullptr) {
            ERR_clear_error();
            int n = SSL_read(ssl_, into, static_cast<int>(size));
            if (n > 0) {
                return n;
            }
            // The peer's orderly close must be caught before awaitTls, which would mark the
            // connection broken and suppress our own close notify.
            if (SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN) {
                return 0;
            }
            if (!awaitTls(n, deadline)) {
                return -1;
            }
            continue;
        }
        ssize_t n = ::recv(fd_, into, size, 0);
        if (n >= 0) {
            return n;
        }
        // An interrupted call is repeated at once; EAGAIN is repeated only after data arrives in
        // time.
        if (errno != EINTR && (errno != EAGAIN || !await(POLLIN, deadline))) {
            return -1;
        }
    }
}

bool Connection::sendAll(const char* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        ssize_t n = 0;
        if (ssl_ != nullptr) {
            ERR_clear_error();
            int r = SSL_write(ssl_, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
            if (r <= 0 && !awaitTls(r, deadline)) {
                return false;
            }
            // After a wait nothing counts as sent, so the next round repeats SSL_write with the
            // same data and size, as OpenSSL requires of a retry.
            n = std::max(r, 0);
        } else {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
            // SIGPIPE that would end the process.
            n = ::send(fd_, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno != EINTR && (errno != EAGAIN || !await(POLLOUT, deadline))) {
                return false;
            }
            n = std::max<ssize_t>(n, 0);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace orvex::emulator
