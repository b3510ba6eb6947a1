#pragma once

#include <optional>
#include <string>

namespace orvex::http {

// Where TLS peers' trust anchors come from: a PEM bundle (CURLOPT_CAINFO) and/or a
// directory of certificates named by subject hash (CURLOPT_CAPATH).
struct TrustAnchors {
    std::optional<std::string> caFile;
    std::optional<std::string> caDir;

    bool operator==(const TrustAnchors&) const = default;
};

// The system's hashed certificate directory.
inline constexpr const char* kSystemCertDir = "/etc/ssl/certs";

// SSL_CERT_FILE and SSL_CERT_DIR (unset or empty means not given) choose the trusted
// certificates, so a private CA works. Without either the system directory is used:
// OpenSSL then reads only the anchors a chain needs instead of parsing the whole
// bundle on every run.
TrustAnchors trustAnchors(const char* certFileEnv, const char* certDirEnv);

// The same, read from the environment.
TrustAnchors trustAnchorsFromEnvironment();

}  // namespace orvex::http
