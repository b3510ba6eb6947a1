#pragma once

#include <openssl/ssl.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>

namespace orvex::emulator {

// One accepted socket, plain or TLS, read and written against deadlines. The socket is
// non-blocking throughout, so a peer that goes quiet mid-record or mid-handshake costs time
// up to the deadline, never a thread for ever.
class Connection {
public:
    using Clock = std::chrono::steady_clock;

    // Takes the socket over (it is closed with the object); with a TLS context, `open` runs
    // the handshake.
    Connection(int fd, SSL_CTX* tls);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(Clock::time_point deadline);
    // Up to `size` bytes; 0 at the peer's end, -1 on a fault or when the deadline passed.
    ssize_t receive(char* into, std::size_t size, Clock::time_point deadline);
    bool sendAll(const char* data, std::size_t size, Clock::time_point deadline);
    // Whether bytes can be received now or arrive before `until` (the peer's end counts).
    bool awaitReadable(Clock::time_point until);
    bool awaitWritable(Clock::time_point until);
    int fd() const { return fd_; }

private:
    // Waits for what OpenSSL asked for; false on any other fault or when time ran out.
    bool awaitTls(int result, Clock::time_point deadline);
    bool await(short events, Clock::time_point until);

    int fd_;
    SSL* ssl_ = nullptr;
    bool tlsBroken_ = false;  // after a fatal TLS fault no close notify may be sent
};

}  // namespace orvex::emulator
