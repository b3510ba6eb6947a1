/*
 * Picks the certificate file and directory for TLS checks from two optional settings.
 */
#include "http/curl_trust.hpp"

#include <cstdlib>

namespace orvex::http {

namespace {

std::optional<std::string> given(const char* value) {
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace

TrustAnchors trustAnchors(const char* certFileEnv, const char* certDirEnv) {
    TrustAnchors anchors{given(certFileEnv), given(certDirEnv)};
    // A file given alone leaves caDir unset, so the system's certificates are not added to it.
    if (!anchors.caFile && !anchors.caDir) {
        anchors.caDir = kSystemCertDir;
    }
    return anchors;
}

TrustAnchors trustAnchorsFromEnvironment() {
    return trustAnchors(std::getenv("SSL_CERT_FILE"), std::getenv("SSL_CERT_DIR"));
}

}  // namespace orvex::http
