/*
 * Hands out one shared transport that passes each transfer straight to http::send.
 */
#include "client/transport.hpp"

#include "http/transport.hpp"

namespace orvex::client {

namespace {

class NetworkTransport final : public Transport {
public:
    Result<http::Response> send(const http::Transfer& transfer) override {
        return http::send(transfer);
    }
};

// constinit makes it ready before any dynamic initialiser in another file could ask for it.
constinit NetworkTransport network;

}  // namespace

Transport& networkTransport() { return network; }

}  // namespace orvex::client
