#pragma once

#include <openssl/ssl.h>

#include <string>

namespace orvex::emulator {

// Connects from a loopback address of choice (Linux answers for all of 127.0.0.0/8), so that
// one test can be several clients; -1 on failure.
int connectFrom(const char* from, int port);

// Sends `request` whole from `from` and returns all that comes back until the connection
// ends: empty when the emulator closed it unanswered.
std::string exchange(const char* from, int port, const std::string& request);

// A client that sends its request a byte at a time, as slowly as it likes, over plain TCP or,
// with a TLS context, over TLS.
class SlowClient {
public:
    SlowClient(int port, SSL_CTX* tls, const char* from = "127.0.0.1");
    ~SlowClient();
    SlowClient(const SlowClient&) = delete;
    SlowClient& operator=(const SlowClient&) = delete;

    // Sends `text` at once; false when the connection is gone.
    bool send(const std::string& text);
    // Takes whatever the emulator sent (a reply, its end), without waiting; true once the
    // connection has ended.
    bool ended();
    // A whole reply to a request sent before, as its status line and body; waits for it.
    std::string reply();

private:
    // Up to `size` bytes; 0 at the end, -1 when nothing is there yet, -2 on a fault.
    long receive(char* into, int size);

    int fd_ = -1;
    SSL* ssl_ = nullptr;
    bool ended_ = false;
};

}  // namespace orvex::emulator
