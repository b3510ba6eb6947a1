#pragma once

#include <httplib.h>

namespace orvex::emulator {

// Limits and error replies every emulator server has: bodies up to 1 MiB, short keep-alive,
// and the service's JSON error body on the replies the HTTP library makes itself. With
// `logRequests`, one line per request on stderr.
void configureServer(httplib::Server& server, bool logRequests);

}  // namespace orvex::emulator
