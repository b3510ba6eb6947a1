#pragma once

#include <string>
#include <vector>

namespace orvex::emulator {

struct TlsFiles {
  std::string caCert;
  std::string serverCert;
  std::string serverKey;
};

// Makes sure `dir` holds a CA (created once and kept, so clients can keep trusting it) and a
// server certificate signed by it for localhost, 127.0.0.1, ::1 and `extraHost` (made anew at
// every start, so it always names the address being served). Returns an error text or "".
std::string prepareTls(const std::string& dir, const std::string& extraHost, TlsFiles& files);

}  // namespace orvex::emulator
