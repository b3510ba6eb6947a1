/*
 * Sends requests through redirects between scripted servers and checks what each further request
 * carries: method, body, Content-Type and API key. The replies are registered first; afterwards
 * the servers' recorded requests are read in order, so an index or a count there stands for a hop.
 * The key goes along only within the configured origin, and a hop that would carry a body to
 * another origin fails the request. The last two tests check the underlying rules directly,
 * without a server.
 */
#include <gtest/gtest.h>

#include "client/client.hpp"
#include "http/transport_redirect.hpp"
#include "support/client_test_env.hpp"
#include "support/scripted_server.hpp"

namespace orvex::client {
namespace {

using testsupport::keepBody;
using testsupport::messageOf;
using testsupport::Reply;
using testsupport::ScriptedServer;

class ClientTransportRedirect : public testsupport::LocalClientTest {};

TEST_F(ClientTransportRedirect, SameOriginKeepsTheKey) {
    ScriptedServer server;
    server.on("GET", "/v1/me", Reply::redirect(302, "/v1/me/"));  // relative Location
    server.on("GET", "/v1/me/", Reply::redirect(301, server.url() + "/v2/me"));
    server.on("GET", "/v2/me", Reply::json(200, R"({"id":"u"})"));
    std::string body;
    ASSERT_TRUE(New(server.url(), "k-1").get("/v1/me", keepBody(body)));
    EXPECT_EQ(body, R"({"id":"u"})");
    auto seen = server.requests();
    // The first request plus two hops; a relative and an absolute Location count alike as the same
    // origin.
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& r : seen) {
        EXPECT_EQ(r.header("X-API-Key"), "k-1") << r.target;
    }
}

TEST_F(ClientTransportRedirect, AnotherPortOrHostGetsNoKey) {
    ScriptedServer configured;
    ScriptedServer elsewhere;
    // The same server under another name: origins are compared as written, so localhost gets no
    // key though the connection ends at the same port.
    const std::string otherHost = "http://localhost:" + std::to_string(configured.port());
    configured.on("GET", "/v1/a", Reply::redirect(307, elsewhere.url() + "/v1/a"));
    configured.on("GET", "/v1/b", Reply::redirect(302, otherHost + "/v1/b2"));
    configured.on("GET", "/v1/b2", Reply::json(200, "{}"));
    elsewhere.on("GET", "/v1/a", Reply::json(200, "{}"));
    Client client = New(configured.url(), "k-1");
    ASSERT_TRUE(client.get("/v1/a", {}));
    ASSERT_TRUE(client.get("/v1/b", {}));

    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_EQ(elsewhere.requests()[0].header("X-API-Key"), std::nullopt);
    auto seen = configured.requests();
    ASSERT_EQ(seen.size(), 3u);
    // Index 2 because the requests to /v1/a and /v1/b come first; /v1/b2 is where the second
    // redirect led.
    EXPECT_EQ(seen[2].target, "/v1/b2");
    EXPECT_EQ(seen[2].header("Host"), "localhost:" + std::to_string(configured.port()));
    EXPECT_EQ(seen[2].header("X-API-Key"), std::nullopt);
}

TEST_F(ClientTransportRedirect, SeeOtherTurnsAPostIntoAGetWithoutBody) {
    ScriptedServer server;
    server.on("POST", "/v1/me/vms", Reply::redirect(303, "/v1/me/vms/vm-1"));
    server.on("GET", "/v1/me/vms/vm-1", Reply::json(200, R"({"vm_id":"vm-1"})"));
    std::string body;
    ASSERT_TRUE(New(server.url(), "k-1").post("/v1/me/vms", R"({"tier":"s"})", keepBody(body)));
    EXPECT_EQ(body, R"({"vm_id":"vm-1"})");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, R"({"tier":"s"})");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].body, "");
    // Content-Type describes a body, so it has to go when the body does.
    EXPECT_EQ(seen[1].header("Content-Type"), std::nullopt);
    EXPECT_EQ(seen[1].header("X-API-Key"), "k-1");
}

TEST_F(ClientTransportRedirect, TemporaryRedirectKeepsMethodAndBodyWithinTheOrigin) {
    for (int status : {307, 308}) {
        ScriptedServer server;
        server.on("POST", "/v1/me/keys", Reply::redirect(status, "/v1/me/keys/"));
        server.on("POST", "/v1/me/keys/", Reply::json(201, "{}"));
        ASSERT_TRUE(New(server.url(), "k-1").post("/v1/me/keys", R"({"name":"n"})", {})) << status;
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), 2u) << status;
        EXPECT_EQ(seen[1].method, "POST") << status;
        EXPECT_EQ(seen[1].body, R"({"name":"n"})") << status;
        EXPECT_EQ(seen[1].header("Content-Type"), "application/json") << status;
    }
}

// A 307 or 308 would hand the password (or whatever the body holds) to whoever the
// Location names; the redirect is refused and the other origin never hears of it.
TEST_F(ClientTransportRedirect, ABodyIsNeverSentToAnotherOrigin) {
    for (int status : {307, 308}) {
        ScriptedServer configured;
        ScriptedServer elsewhere;
        const std::string target = elsewhere.url() + "/v1/auth/login";
        configured.on("POST", "/v1/auth/login", Reply::redirect(status, target));
        // Leaving the origin a hop later counts the same.
        configured.on("POST", "/v1/a", Reply::redirect(status, "/v1/auth/login"));
        elsewhere.on("POST", "/v1/auth/login", Reply::json(200, "{}"));
        Client client = New(configured.url(), "k-1");
        // The second path first hops to /v1/auth/login within the origin and is refused there. The
        // error names the URL whose reply held the refused redirect, not the one first asked for,
        // so both paths expect one message.
        for (const char* path : {"/v1/auth/login", "/v1/a"}) {
            auto r = client.postNoAuth(path, R"({"password":"pw-s3cret"})", {});
            EXPECT_EQ(messageOf(r),
                      "Post \"" + configured.url() + "/v1/auth/login\": redirect to \"" + target +
                          "\" refused: it would send the request body to another origin")
                << status << " " << path;
        }
        // An error alone would not show that the body stayed back; an empty request list does.
        EXPECT_TRUE(elsewhere.requests().empty()) << status;
    }
}

// Without a body there is nothing to give away: the redirect is followed (without the key).
TEST_F(ClientTransportRedirect, RequestsWithoutBodyFollowToAnotherOrigin) {
    ScriptedServer configured;
    ScriptedServer elsewhere;
    // 303 and 302 turn the POST into a GET and drop the body before the origin is left, while the
    // DELETE keeps its method under 307 but had no body to begin with.
    configured.on("POST", "/v1/a", Reply::redirect(303, elsewhere.url() + "/v1/a"));
    configured.on("POST", "/v1/b", Reply::redirect(302, elsewhere.url() + "/v1/b"));
    configured.on("DELETE", "/v1/c", Reply::redirect(307, elsewhere.url() + "/v1/c"));
    elsewhere.on("GET", "/v1/a", Reply::json(200, "{}"));
    elsewhere.on("GET", "/v1/b", Reply::json(200, "{}"));
    elsewhere.on("DELETE", "/v1/c", Reply::json(200, "{}"));
    Client client = New(configured.url(), "k-1");
    auto a = client.post("/v1/a", R"({"x":1})", {});
    auto b = client.post("/v1/b", R"({"x":1})", {});
    auto c = client.delete_("/v1/c");
    EXPECT_TRUE(a && b && c) << messageOf(a) << messageOf(b) << messageOf(c);
    auto seen = elsewhere.requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& r : seen) {
        EXPECT_EQ(r.body, "") << r.target;
        EXPECT_EQ(r.header("Content-Type"), std::nullopt) << r.target;
        EXPECT_EQ(r.header("X-API-Key"), std::nullopt) << r.target;
    }
}

TEST_F(ClientTransportRedirect, StopsAfterTenRedirects) {
    ScriptedServer server;
    server.on("GET", "/loop", Reply::redirect(302, "/loop"));
    auto r = New(server.url(), "k-1").get("/loop", {});
    EXPECT_EQ(messageOf(r), "Get \"" + server.url() + "/loop\": stopped after 10 redirects");
    // The first request and ten followed redirects make 11; the eleventh redirect answer ends in
    // the error instead of a twelfth request.
    EXPECT_EQ(server.requests().size(), 11u);
}

TEST_F(ClientTransportRedirect, RedirectWithoutLocationIsTheReply) {
    ScriptedServer server;
    // A 302 with no Location leaves nowhere to go, so the reply is handled as a success and its
    // body reaches the decoder.
    server.on("GET", "/v1/me", Reply::json(302, R"({"id":"u"})"));
    std::string body;
    ASSERT_TRUE(New(server.url(), "k-1").get("/v1/me", keepBody(body)));
    EXPECT_EQ(body, R"({"id":"u"})");
}

TEST(ClientTransportRedirectPolicy, MethodAfterARedirect) {
    struct Case {
        int status;
        const char* method;
        const char* next;
        bool keepsBody;
    };
    // In this table 303 turns even a DELETE into a GET, while 301 and 302 change only POST. The
    // body is dropped exactly when the method changes: the GET under 301 keeps its "{}".
    const Case cases[] = {
        {301, "POST", "GET", false},     {302, "POST", "GET", false}, {303, "POST", "GET", false},
        {307, "POST", "POST", true},     {308, "POST", "POST", true}, {303, "DELETE", "GET", false},
        {302, "DELETE", "DELETE", true}, {301, "GET", "GET", true},
    };
    for (const Case& c : cases) {
        http::Hop next = http::redirectedHop(c.status, http::Hop{c.method, "{}"});
        EXPECT_EQ(next.method, c.next) << c.status << " " << c.method;
        EXPECT_EQ(next.body.has_value(), c.keepsBody) << c.status << " " << c.method;
    }
    // A status in the 300s is not enough to be followed: 300, 304, 305 and 306 are left alone.
    for (int status : {300, 304, 305, 306, 200, 400}) {
        EXPECT_FALSE(http::isFollowedRedirect(status)) << status;
    }
}

TEST(ClientTransportRedirectPolicy, OriginIsSchemeHostAndPort) {
    // The host's letter case is ignored and a missing port means the scheme's default, 443 for
    // https, so these two match; path and query play no part.
    EXPECT_TRUE(
        http::sameOrigin("https://api.example.com/v1/me", "https://API.example.com:443/v2?x=1"));
    EXPECT_TRUE(http::sameOrigin("http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b"));
    EXPECT_FALSE(http::sameOrigin("https://api.example.com/a", "http://api.example.com/a"));
    EXPECT_FALSE(http::sameOrigin("https://api.example.com/a", "https://api.example.com:8443/a"));
    // The host is compared whole: a test of the URL's start would accept this one, and a search
    // for the name anywhere would accept the next.
    EXPECT_FALSE(
        http::sameOrigin("https://api.example.com/a", "https://api.example.com.evil.test/a"));
    EXPECT_FALSE(
        http::sameOrigin("https://api.example.com/a", "https://evil.test/api.example.com"));
    // An empty URL has no origin and so must not match a real one.
    EXPECT_FALSE(http::sameOrigin("", "https://api.example.com/a"));
}

}  // namespace
}  // namespace orvex::client
