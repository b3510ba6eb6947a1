#pragma once

#include <httplib.h>

#include <string>

#include "limited_server.hpp"

namespace orvex::emulator {

// Limits and error replies every emulator server has: bodies up to 1 MiB, short keep-alive,
// and the service's JSON error body on the replies the HTTP library makes itself. With
// `logRequests`, one line per request on stderr.
void configureServer(LimitedServer& server, bool logRequests);

// Binds the server to host:port (port 0: a free one) and returns the port, or -1. The
// HTTP library listens with a backlog of five: a burst of clients overflows it, and the
// connections the kernel then drops end without a reply. The socket is listened on again
// with the system's limit.
int bindServer(httplib::Server& server, const std::string& host, int port);

}  // namespace orvex::emulator
