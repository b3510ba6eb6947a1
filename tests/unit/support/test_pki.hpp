#pragma once

#include <string>

#include "support/scripted_server.hpp"

// Certificates made at test time for the HTTPS ScriptedServer, in a fresh temporary
// directory that is removed with the object:
//   - a CA, as one PEM file (for SSL_CERT_FILE) and as a hashed directory holding
//     "<subject hash>.0" (for SSL_CERT_DIR, the layout of /etc/ssl/certs);
//   - a server certificate signed by the CA for 127.0.0.1 and localhost;
//   - one signed by the CA for other.example only, to test host-name checks.
// Keys are EC P-256; certificates are valid from an hour ago for a day.
namespace orvex::testsupport {

class TestPki {
public:
    TestPki();
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    const std::string& caFile() const { return caFile_; }
    const std::string& caHashedDir() const { return caDir_; }
    const TlsFiles& server() const { return server_; }
    const TlsFiles& otherName() const { return other_; }

private:
    std::string root_;
    std::string caFile_;
    std::string caDir_;
    TlsFiles server_;
    TlsFiles other_;
};

}  // namespace orvex::testsupport
