#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "client_slots.hpp"
#include "tls.hpp"

namespace orvex::emulator {

// A request body may hold this much, once its transfer coding is taken off.
inline constexpr std::size_t kMaxBodyBytes = 1 << 20;
// What a request may bring besides its body: request line, headers and chunk framing.
inline constexpr std::size_t kMaxHeadBytes = 64 << 10;

// What one client may take of the server. Each connection has a thread of its own, so a
// slow client holds up nobody but itself, for a limited time and on a limited number of
// connections.
struct ConnectionLimits {
    // For the whole of a request to arrive (TLS handshake included), and again for its reply
    // to be taken in, however the bytes trickle.
    std::chrono::seconds requestTime{30};
    // Connections open at once from one client address.
    std::size_t perClient = 32;
};

class RequestStream;

// The HTTP library's server, with connections read through a counting stream: each request
// gets at most kMaxHeadBytes + kMaxBodyBytes from the network, and a request that wants
// more ends its connection. The library itself would read a chunked body, a request line
// or a header line to any length, and drain a body of any declared length. The time and
// connections a client may take are bounded by ConnectionLimits.
class LimitedServer : public httplib::Server {
public:
    // With a TLS context, the server speaks HTTPS; without one, plain HTTP.
    explicit LimitedServer(TlsContext tls = {}, ConnectionLimits limits = {});
    // Told about a client whose connections are refused, with the number it has open.
    void onClientRefused(std::function<void(const std::string& address, std::size_t open)> told) {
        slots_.onRefused(std::move(told));
    }

private:
    bool process_and_close_socket(socket_t sock) override;
    // Until the next request arrives, the keep-alive time passes or the server stops.
    bool awaitRequest(RequestStream& stream);

    TlsContext tls_;
    ConnectionLimits limits_;
    ClientSlots slots_;
};

// For handlers: whether the request in hand was cut off at the limit.
bool requestCutOff();
// For handlers: end the connection once the reply is written, leaving the rest of the
// request unread.
void closeAfterReply();

}  // namespace orvex::emulator
