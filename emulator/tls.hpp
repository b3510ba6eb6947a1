#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>
#include <vector>

namespace orvex::emulator {

struct TlsFiles {
    std::string caCert;
    std::string serverCert;
    std::string serverKey;
    // The server's certificate and key as written, so that they are used without being read back.
    std::string serverCertPem;
    std::string serverKeyPem;
};

// Makes sure `dir` holds a CA (created once and kept, so clients can keep trusting it) and a
// server certificate signed by it for localhost, 127.0.0.1, ::1 and `extraHost` (made anew at
// every start, so it always names the address being served). A directory, or a file in it,
// that belongs to another user or that group or others may write to is refused (see
// OwnDir); key files are created afresh with mode 0600. Returns an error text or "".
std::string prepareTls(const std::string& dir, const std::string& extraHost, TlsFiles& files);

struct TlsContextFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using TlsContext = std::unique_ptr<SSL_CTX, TlsContextFree>;

// A server context (TLS 1.2 and up) with the server certificate and key of `files`; null,
// with the reason in `error`, when they cannot be loaded.
TlsContext serverContext(const TlsFiles& files, std::string& error);

}  // namespace orvex::emulator
