/*
 * Checks which TLS servers the client accepts and how it picks its trust anchors. The connection
 * tests start a server with a certificate from the fixture's test PKI, point SSL_CERT_FILE or
 * SSL_CERT_DIR at its CA where trust is wanted, and call getMe. Rejected handshakes must leave the
 * server without any request, so the key is never sent. The last test calls trustAnchors directly,
 * with no server.
 */
#include <gtest/gtest.h>

#include "client/client.hpp"
#include "client/curl_trust.hpp"
#include "support/client_test_env.hpp"
#include "support/scripted_server.hpp"
#include "support/test_pki.hpp"

namespace orvex::client {
namespace {

using testsupport::keepBody;
using testsupport::messageOf;
using testsupport::Reply;
using testsupport::ScopedEnv;
using testsupport::ScriptedServer;
using testsupport::TestPki;

class ClientTransportTLS : public testsupport::LocalClientTest {
protected:
    // GoogleTest builds a new fixture object for each test, so each gets its own TestPki.
    TestPki pki;
};

// Builds a new client on each call and drops it on return; the connection sharing test relies on
// this.
Result<> getMe(const ScriptedServer& server) {
    std::string body;
    return New(server.url(), "k-1").get("/v1/me", keepBody(body));
}

TEST_F(ClientTransportTLS, UntrustedServerIsRejected) {
    ScriptedServer server(pki.server());
    // A reply is scripted although none should be served, so only the certificate can make the
    // call fail.
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    std::string message = messageOf(getMe(server));
    EXPECT_TRUE(message.starts_with("Get \"" + server.url() + "/v1/me\": SSL certificate problem")) << message;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientTransportTLS, CAFromSSLCertFileIsTrusted) {
    // Set before getMe creates its client, and in force until the test ends.
    ScopedEnv file("SSL_CERT_FILE", pki.caFile());
    ScriptedServer server(pki.server());
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    auto r = getMe(server);
    EXPECT_TRUE(r) << messageOf(r);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("X-API-Key"), "k-1");
}

// The same look-up by subject hash that the system directory gets without SSL_CERT_DIR.
TEST_F(ClientTransportTLS, CAFromAHashedSSLCertDirIsTrusted) {
    ScopedEnv dir("SSL_CERT_DIR", pki.caHashedDir());
    ScriptedServer server(pki.server());
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    auto r = getMe(server);
    EXPECT_TRUE(r) << messageOf(r);
}

TEST_F(ClientTransportTLS, CertificateForAnotherNameIsRejected) {
    // The CA is trusted here, so the host name is the only thing left to reject.
    ScopedEnv file("SSL_CERT_FILE", pki.caFile());
    ScriptedServer server(pki.otherName());
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    std::string message = messageOf(getMe(server));
    EXPECT_TRUE(message.starts_with("Get \"" + server.url() + "/v1/me\": SSL: no alternative certificate"))
        << message;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientTransportTLS, SuccessiveClientsShareOneTLSConnection) {
    ScopedEnv file("SSL_CERT_FILE", pki.caFile());
    ScriptedServer server(pki.server());
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    ASSERT_TRUE(getMe(server));
    ASSERT_TRUE(getMe(server));
    // The first client is gone before the second exists, so the connection has to outlive the
    // client that opened it.
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(ClientTransportTrust, EnvironmentChoosesTheAnchors) {
    EXPECT_EQ(trustAnchors(nullptr, nullptr), (TrustAnchors{std::nullopt, "/etc/ssl/certs"}));
    // An empty variable counts as unset.
    EXPECT_EQ(trustAnchors("", ""), (TrustAnchors{std::nullopt, "/etc/ssl/certs"}));
    // A file alone replaces the default directory instead of adding to it; both are used only when
    // both are set.
    EXPECT_EQ(trustAnchors("/ca.pem", nullptr), (TrustAnchors{"/ca.pem", std::nullopt}));
    EXPECT_EQ(trustAnchors(nullptr, "/certs"), (TrustAnchors{std::nullopt, "/certs"}));
    EXPECT_EQ(trustAnchors("/ca.pem", "/certs"), (TrustAnchors{"/ca.pem", "/certs"}));
}

}  // namespace
}  // namespace orvex::client
