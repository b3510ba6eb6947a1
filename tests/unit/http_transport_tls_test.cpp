/*
 * Checks which servers the client trusts over TLS and which redirects it refuses to follow. The
 * fixture supplies a CA and server certificates; a ScriptedServer given a certificate speaks TLS,
 * and one without speaks plain HTTP. Trust comes from SSL_CERT_FILE or SSL_CERT_DIR, so a test
 * sets the variable through ScopedEnv before its first request. Refusals are checked by the
 * message and by the absence of requests at the server that must not be reached. The choice of
 * trust anchors is also tested directly, without a connection.
 */
#include <gtest/gtest.h>

#include "client/client.hpp"
#include "http/curl_trust.hpp"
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
    // GoogleTest builds a new fixture object for each test, so no test sees the files of
    // another's.
    TestPki pki;
};

// Makes a new Client for each call. The decoded body is dropped, since callers need only the
// result.
Result<> getMe(const ScriptedServer& server) {
    std::string body;
    return New(server.url(), "k-1").get("/v1/me", keepBody(body));
}

TEST_F(ClientTransportTLS, UntrustedServerIsRejected) {
    // Nothing in this test points the client to the CA that signed this certificate, so
    // verification has to fail.
    ScriptedServer server(pki.server());
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    std::string message = messageOf(getMe(server));
    // Only the start is compared, because the rest of the text comes from the TLS library and may
    // differ between versions.
    EXPECT_TRUE(message.starts_with("Get \"" + server.url() + "/v1/me\": SSL certificate problem"))
        << message;
    // The handshake fails before any HTTP is sent, so the API key did not leave the client either.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientTransportTLS, CAFromSSLCertFileIsTrusted) {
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
    // The CA is trusted here, which leaves the name in the certificate as the only ground for
    // refusal.
    ScopedEnv file("SSL_CERT_FILE", pki.caFile());
    ScriptedServer server(pki.otherName());
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    std::string message = messageOf(getMe(server));
    EXPECT_TRUE(
        message.starts_with("Get \"" + server.url() + "/v1/me\": SSL: no alternative certificate"))
        << message;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientTransportTLS, SuccessiveClientsShareOneTLSConnection) {
    ScopedEnv file("SSL_CERT_FILE", pki.caFile());
    ScriptedServer server(pki.server());
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    ASSERT_TRUE(getMe(server));
    ASSERT_TRUE(getMe(server));
    // Each getMe call has its own Client, so the open connection must outlive the one that made
    // it.
    EXPECT_EQ(server.connectionCount(), 1u);
}

// Whatever a redirect asks, a request that began over TLS never goes on in clear text:
// not the body (a password, a private key), not even a GET that shows where it goes.
TEST_F(ClientTransportTLS, NoRedirectLeadsFromHTTPSToPlainHTTP) {
    ScopedEnv file("SSL_CERT_FILE", pki.caFile());
    ScriptedServer secure(pki.server());
    ScriptedServer plain;
    const std::string target = plain.url() + "/v1/x";
    struct Case {
        const char* method;
        int status;
    };
    // 307 and 308 repeat the method and body at the new address, while 303 turns the POST into a
    // GET. Both kinds have to be refused, with or without a body to protect.
    for (Case c : {Case{"POST", 307}, Case{"POST", 308}, Case{"POST", 303}, Case{"GET", 302},
                   Case{"GET", 301}}) {
        secure.on(c.method, "/v1/" + std::to_string(c.status), Reply::redirect(c.status, target));
    }
    // Also a step to plain http on the same host and port.
    const std::string sameHostPlain = "http://127.0.0.1:" + std::to_string(secure.port()) + "/v1/x";
    secure.on("GET", "/v1/same-host", Reply::redirect(302, sameHostPlain));
    // The plain server would answer both methods with success, so a redirect that was followed
    // would show as a call without an error.
    plain.on("GET", "/v1/x", Reply::json(200, "{}"));
    plain.on("POST", "/v1/x", Reply::json(200, "{}"));
    Client client = New(secure.url(), "k-1");
    // Starts with the quote that closes the redirect's address in the message.
    const std::string refused = "\" refused: it leaves https for plain http";
    EXPECT_EQ(messageOf(client.post("/v1/307", R"({"password":"pw-s3cret"})", {})),
              "Post \"" + secure.url() + "/v1/307\": redirect to \"" + target + refused);
    EXPECT_EQ(messageOf(client.post("/v1/308", R"({"password":"pw-s3cret"})", {})),
              "Post \"" + secure.url() + "/v1/308\": redirect to \"" + target + refused);
    EXPECT_EQ(messageOf(client.post("/v1/303", R"({"password":"pw-s3cret"})", {})),
              "Post \"" + secure.url() + "/v1/303\": redirect to \"" + target + refused);
    EXPECT_EQ(messageOf(client.get("/v1/302", {})),
              "Get \"" + secure.url() + "/v1/302\": redirect to \"" + target + refused);
    EXPECT_EQ(messageOf(client.get("/v1/301", {})),
              "Get \"" + secure.url() + "/v1/301\": redirect to \"" + target + refused);
    EXPECT_EQ(
        messageOf(client.get("/v1/same-host", {})),
        "Get \"" + secure.url() + "/v1/same-host\": redirect to \"" + sameHostPlain + refused);
    EXPECT_TRUE(plain.requests().empty());
    // Five status routes and the same-host one, asked once each: a refusal is not retried.
    EXPECT_EQ(secure.requests().size(), 6u);
}

// An empty variable counts as unset. Setting either one drops the default directory: with only a
// file given, the directory is nullopt, not /etc/ssl/certs. With both given, both are used.
TEST(ClientTransportTrust, EnvironmentChoosesTheAnchors) {
    EXPECT_EQ(http::trustAnchors(nullptr, nullptr),
              (http::TrustAnchors{std::nullopt, "/etc/ssl/certs"}));
    EXPECT_EQ(http::trustAnchors("", ""), (http::TrustAnchors{std::nullopt, "/etc/ssl/certs"}));
    EXPECT_EQ(http::trustAnchors("/ca.pem", nullptr),
              (http::TrustAnchors{"/ca.pem", std::nullopt}));
    EXPECT_EQ(http::trustAnchors(nullptr, "/certs"), (http::TrustAnchors{std::nullopt, "/certs"}));
    EXPECT_EQ(http::trustAnchors("/ca.pem", "/certs"), (http::TrustAnchors{"/ca.pem", "/certs"}));
}

}  // namespace
}  // namespace orvex::client
