/*
 * Gives tests client sockets, plain or TLS, whose pace and source address they control. A
 * connection is opened from a chosen loopback address, then used either for one request read to
 * the end or by a SlowClient that sends piece by piece. Within that class, receive() brings recv
 * and SSL_read down to one set of result codes, on which ended() and reply() are built. Once
 * ended_ is set, nothing more is sent.
 */
#include "slow_client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvex::emulator {

int connectFrom(const char* from, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Only the address is fixed; the port stays 0, so the system picks a free one.
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ADD_FAILURE() << "connect from " << from << ": " << std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // A test that waits for an emulator that never answers fails instead of hanging.
    timeval stall{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &stall, sizeof stall);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    return fd;
}

std::string exchange(const char* from, int port, const std::string& request) {
    int fd = connectFrom(from, port);
    std::string received;
    if (fd < 0) {
        return received;
    }
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
            received.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return received;
}

SlowClient::SlowClient(int port, SSL_CTX* tls, const char* from) {
    fd_ = connectFrom(from, port);
    if (fd_ >= 0 && tls != nullptr) {
        ssl_ = SSL_new(tls);
        SSL_set_fd(ssl_, fd_);
        if (SSL_connect(ssl_) != 1) {
            ADD_FAILURE() << "TLS handshake failed";
            // ssl_ and fd_ stay set after a failed handshake, and the destructor releases both.
            ended_ = true;
        }
    }
    if (fd_ < 0) {
        ended_ = true;
    }
}

SlowClient::~SlowClient() {
    if (ssl_ != nullptr) {
        // SSL_set_fd leaves the descriptor with its owner, so freeing the session does not close
        // it.
        SSL_free(ssl_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SlowClient::send(const std::string& text) {
    if (ended_) {
        return false;
    }
    bool sent = ssl_ != nullptr ? SSL_write(ssl_, text.data(), static_cast<int>(text.size())) ==
                                      static_cast<int>(text.size())
                                : ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
                                      static_cast<ssize_t>(text.size());
    // A partly sent text counts as the end too, since its rest is not sent again.
    ended_ = !sent;
    return sent;
}

long SlowClient::receive(char* into, int size) {
    if (ssl_ != nullptr) {
        int n = SSL_read(ssl_, into, size);
        if (n > 0) {
            return n;
        }
        int why = SSL_get_error(ssl_, n);
        // ZERO_RETURN is a proper TLS close; a connection dropped without one gives -2.
        return why == SSL_ERROR_WANT_READ ? -1 : why == SSL_ERROR_ZERO_RETURN ? 0 : -2;
    }
    ssize_t n = ::recv(fd_, into, static_cast<std::size_t>(size), 0);
    return n >= 0 ? n : (errno == EAGAIN || errno == EWOULDBLOCK) ? -1 : -2;
}

bool SlowClient::ended() {
    if (ended_) {
        return true;
    }
    int flags = fcntl(fd_, F_GETFL);
    // Lets the loop below drain what is there without waiting. The old flags are put back
    // afterwards, because send() and reply() count on a blocking socket.
    fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    char buf[4096];
    long n = 0;
    // What is read here is thrown away, so a reply still wanted must be fetched with reply()
    // first.
    while ((n = receive(buf, sizeof buf)) > 0) {
    }
    fcntl(fd_, F_SETFL, flags);
    // Both 0 and -2 mean the end; only -1 leaves the connection open.
    ended_ = n != -1;
    return ended_;
}

std::string SlowClient::reply() {
    std::string text;
    char buf[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    // With the blank line at 100 and a length of 20, it reads until 124 bytes are there.
    while (headEnd == std::string::npos || text.size() < headEnd + 4 + length) {
        long n = receive(buf, sizeof buf);
        // This includes the 60 s limit running out; the caller then gets the raw text so far.
        if (n <= 0) {
            ended_ = true;
            return text;
        }
        text.append(buf, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos &&
            (headEnd = text.find("\r\n\r\n")) != std::string::npos) {
            auto at = text.find("Content-Length: ");
            // 16 is the length of "Content-Length: ". A missing header gives npos, which is not
            // below headEnd, so the length is 0; a match inside the body is ruled out the same
            // way.
            length = at < headEnd ? std::stoul(text.substr(at + 16)) : 0;
        }
    }
    return text.substr(0, text.find("\r\n")) + "\n" + text.substr(headEnd + 4);
}

}  // namespace orvex::emulator
