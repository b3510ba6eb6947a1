#pragma once

#include <httplib.h>

#include <cstddef>

#include "tls.hpp"

namespace orvex::emulator {

// A request body may hold this much, once its transfer coding is taken off.
inline constexpr std::size_t kMaxBodyBytes = 1 << 20;
// What a request may bring besides its body: request line, headers and chunk framing.
inline constexpr std::size_t kMaxHeadBytes = 64 << 10;

class RequestStream;

// The HTTP library's server, with connections read through a counting stream: each request
// gets at most kMaxHeadBytes + kMaxBodyBytes from the network, and a request that wants
// more ends its connection. The library itself would read a chunked body, a request line
// or a header line to any length, and drain a body of any declared length.
class LimitedServer : public httplib::Server {
public:
    // With a TLS context, the server speaks HTTPS; without one, plain HTTP.
    explicit LimitedServer(TlsContext tls = {});

private:
    bool process_and_close_socket(socket_t sock) override;
    // Until the next request arrives, the keep-alive time passes or the server stops.
    bool awaitRequest(RequestStream& stream);

    TlsContext tls_;
};

// For handlers: whether the request in hand was cut off at the limit.
bool requestCutOff();
// For handlers: end the connection once the reply is written, leaving the rest of the
// request unread.
void closeAfterReply();

}  // namespace orvex::emulator
