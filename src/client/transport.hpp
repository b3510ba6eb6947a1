#pragma once

#include "base/error.hpp"

// What a transport takes and gives: only the transports themselves and the request
// helpers of Client look inside.
namespace orvex::http {
struct Response;
struct Transfer;
}  // namespace orvex::http

namespace orvex::client {

// Where a client's requests go: the network in the program, a stand-in of the service in
// a test. It has the contract of http::send: the reply whatever its status, an error
// only when there is none.
class Transport {
public:
    virtual Result<http::Response> send(const http::Transfer& transfer) = 0;

protected:
    ~Transport() = default;
};

// The network, through http::send. It holds nothing: libcurl is opened by the first
// request, so a run that makes none pays nothing for it.
Transport& networkTransport();

}  // namespace orvex::client
