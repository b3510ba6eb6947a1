/*
 * Sends requests through a real Client to test servers and checks both ends: what arrived there
 * and what the call returned. ScriptedServer answers by method and target and records requests in
 * parsed form, while RawServer gives one canned reply and keeps the request text as received. A
 * route has to be set with on() before the call that needs it, and requests() is read after the
 * call. Most tests go through the get, post and delete_ helpers; the last uses doRequestRaw, which
 * does not turn an error status into an error.
 */
#include <gtest/gtest.h>

#include "client/client.hpp"
#include "support/client_test_env.hpp"
#include "support/raw_server.hpp"
#include "support/scripted_server.hpp"

namespace orvex::client {
namespace {

using testsupport::keepBody;
using testsupport::messageOf;
using testsupport::RawServer;
using testsupport::Reply;
using testsupport::ScriptedServer;

class ClientTransportRequest : public testsupport::LocalClientTest {};

// Lets a table row pick a client helper by value. The trailing underscore is needed because delete
// is a keyword.
enum class Helper { get, getNoAuth, post, postNoAuth, delete_ };

// Makes one request with the chosen helper. The decoders are empty, so the body of a successful
// reply is not decoded and cannot make the call fail.
Result<> call(Client& c, Helper helper, const std::string& path) {
    switch (helper) {
        case Helper::get:
            return c.get(path, {});
        case Helper::getNoAuth:
            return c.getNoAuth(path, {});
        case Helper::post:
            return c.post(path, "{}", {});
        case Helper::postNoAuth:
            return c.postNoAuth(path, "{}", {});
        case Helper::delete_:
            return c.delete_(path);
    }
    // Reached only by a value that names no enumerator, since each case above returns.
    return {};
}

// Gives both the route to script and the method expected in the recorded request, so the two
// cannot drift apart.
const char* methodOf(Helper helper) {
    switch (helper) {
        case Helper::get:
        case Helper::getNoAuth:
            return "GET";
        case Helper::post:
        case Helper::postNoAuth:
            return "POST";
        case Helper::delete_:
            return "DELETE";
    }
    return "";
}

TEST_F(ClientTransportRequest, KeyHeaderOnlyWithAKeyAndNeverFromTheNoAuthHelpers) {
    struct Case {
        Helper helper;
        std::string key;
        // nullopt means that the header must be absent, which is not the same as present with an
        // empty value.
        std::optional<std::string> sent;
    };
    // The NoAuth rows do give the client a key, so its absence from the request can only be the
    // helper's doing.
    const Case cases[] = {
        {Helper::get, "k-1", "k-1"},
        {Helper::post, "k-1", "k-1"},
        {Helper::delete_, "k-1", "k-1"},
        {Helper::get, "", std::nullopt},
        {Helper::post, "", std::nullopt},
        {Helper::delete_, "", std::nullopt},
        {Helper::getNoAuth, "k-1", std::nullopt},
        {Helper::postNoAuth, "k-1", std::nullopt},
    };
    for (const Case& c : cases) {
        // A new server for each row, so that requests() holds this row's request alone and index 0
        // is the right one.
        ScriptedServer server;
        server.on(methodOf(c.helper), "/v1/x", Reply::json(200, "{}"));
        Client client = New(server.url(), c.key);
        ASSERT_TRUE(call(client, c.helper, "/v1/x")) << methodOf(c.helper);
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, methodOf(c.helper));
        EXPECT_EQ(seen[0].header("X-API-Key"), c.sent) << methodOf(c.helper) << " key " << c.key;
    }
}

TEST_F(ClientTransportRequest, KeyIsSentByteForByteAsStored) {
    // The test is about white space at the ends of the value, which a header parser may trim, so
    // it looks at the raw request text.
    RawServer raw("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    Client client = New(raw.url(), "  k\"ey;=,\xc3\xa9\t ");
    ASSERT_TRUE(client.delete_("/v1/me/keys/1"));
    auto seen = raw.requests();
    ASSERT_EQ(seen.size(), 1u);
    // Three spaces follow the colon: one separates name and value, and two belong to the key. The
    // tab and space before the line end are the key's too.
    EXPECT_NE(seen[0].find("\r\nX-API-Key:   k\"ey;=,\xc3\xa9\t \r\n"), std::string::npos)
        << seen[0];
}

TEST_F(ClientTransportRequest, BlankKeyStillSendsTheHeader) {
    RawServer raw("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    // Only an empty key leaves the header out, and this one holds three spaces. It is a case of
    // its own because libcurl drops a custom header that has nothing but white space after its
    // colon.
    Client client = New(raw.url(), "   ");
    ASSERT_TRUE(client.delete_("/v1/me/keys/1"));
    auto seen = raw.requests();
    ASSERT_EQ(seen.size(), 1u);
    // The search ends at the colon, so the test does not say how the blanks themselves are
    // carried.
    EXPECT_NE(seen[0].find("\r\nX-API-Key:"), std::string::npos) << seen[0];
}

TEST_F(ClientTransportRequest, PostSendsTheBodyAsJSONWithoutExpect) {
    ScriptedServer server;
    server.on("POST", "/v1/me/keys", Reply::json(201, R"({"id":"k"})"));
    // Large enough that libcurl would otherwise ask for 100-continue first.
    const std::string big = "{\"name\":\"" + std::string(2 << 20, 'x') + "\"}";
    Client client = New(server.url(), "k-1");
    std::string reply;
    // The body goes out as given and need not be an object: "null" is sent as those four bytes.
    for (const std::string& body : {std::string("null"), big}) {
        ASSERT_TRUE(client.post("/v1/me/keys", body, keepBody(reply)));
        EXPECT_EQ(reply, R"({"id":"k"})");
        // The server keeps the requests of both passes, so the current one is the last.
        auto last = server.requests().back();
        EXPECT_EQ(last.method, "POST");
        EXPECT_EQ(last.body, body);
        EXPECT_EQ(last.header("Content-Type"), "application/json");
        EXPECT_EQ(last.header("Expect"), std::nullopt);
    }
}

TEST_F(ClientTransportRequest, GetAndDeleteSendNoBodyAndNoContentType) {
    ScriptedServer server;
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    server.on("DELETE", "/v1/me/vms/vm-1", Reply{.status = 204});
    Client client = New(server.url(), "k-1");
    ASSERT_TRUE(client.get("/v1/me", {}));
    ASSERT_TRUE(client.delete_("/v1/me/vms/vm-1"));
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.body, "") << r.method;
        EXPECT_EQ(r.header("Content-Type"), std::nullopt) << r.method;
        // A missing Content-Length and a zero one both mean that there is no body, so either
        // passes.
        EXPECT_EQ(r.header("Content-Length").value_or("0"), "0") << r.method;
    }
}

TEST_F(ClientTransportRequest, URLIsBaseAndPathJoinedAsTheyAre) {
    ScriptedServer server;
    const std::string targets[] = {
        "/v1/me/swarms/s-1?destroy_vms=true",
        "/v1/me/vms/" + escapeSegment("a/b c?"),  // arrives percent-encoded
        "/v1/me/vms/../keys",                     // dot segments are not removed
        "/v1/./me",
    };
    Client client = New(server.url(), "");
    for (const std::string& target : targets) {
        server.on("GET", target, Reply::json(200, "{}"));
        EXPECT_TRUE(client.get(target, {})) << target;
        // libcurl folds dot segments by default, which would turn /v1/me/vms/../keys into
        // /v1/me/keys. The target must arrive with its dots, its query and its escapes as written.
        EXPECT_EQ(server.requests().back().target, target);
    }
    EXPECT_EQ(server.requests()[1].target, "/v1/me/vms/a%2Fb%20c%3F");
}

TEST_F(ClientTransportRequest, TrailingSlashInTheBaseGivesADoubleSlash) {
    ScriptedServer server;
    server.on("GET", "//v1/me", Reply::json(200, "{}"));
    Client client = New(server.url() + "/", "k-1");
    // The second get() runs only when the assertion fails, to put its message in the output; a
    // passing test sends one request.
    ASSERT_TRUE(client.get("/v1/me", {})) << messageOf(client.get("/v1/me", {}));
    EXPECT_EQ(server.requests().back().target, "//v1/me");
}

TEST_F(ClientTransportRequest, ServiceErrorsComeBackAsAPIErrors) {
    ScriptedServer server;
    server.on("POST", "/v1/me/projects/p/ssh-keys",
              Reply::json(409, R"({"error":"key SHA256:x exists","code":"DUPLICATE_KEY"})"));
    server.on("GET", "/v1/me/vms", Reply::text(500, " database down \n"));
    server.on("DELETE", "/v1/me/vms/gone", Reply{.status = 404});
    Client client = New(server.url(), "k-1");
    std::string body;

    auto dup = client.post("/v1/me/projects/p/ssh-keys", "{}", keepBody(body));
    ASSERT_FALSE(dup);
    ASSERT_NE(dup.error().api(), nullptr);
    EXPECT_EQ(dup.error().api()->Code, "DUPLICATE_KEY");
    EXPECT_EQ(dup.error().message(), "API error 409 (DUPLICATE_KEY): key SHA256:x exists");

    // The body is not JSON, so it becomes the message as it stands, with the spaces and the line
    // break at its ends.
    auto down = client.get("/v1/me/vms", keepBody(body));
    ASSERT_FALSE(down);
    ASSERT_NE(down.error().api(), nullptr);
    EXPECT_EQ(down.error().api()->Message, " database down \n");

    // The 404 has no body, so the message comes from the reason phrase.
    auto gone = client.delete_("/v1/me/vms/gone");
    ASSERT_FALSE(gone);
    ASSERT_NE(gone.error().api(), nullptr);
    EXPECT_EQ(gone.error().message(), "API error 404: Not Found");
    // The error survives a caller's context.
    EXPECT_EQ(gone.error().wrap("delete VM").api()->StatusCode, 404);
}

TEST_F(ClientTransportRequest, EmptySuccessReplyFailsToDecodeButADeleteSucceeds) {
    ScriptedServer server;
    server.on("GET", "/v1/me", Reply{.status = 200});
    server.on("DELETE", "/v1/me/keys/k", Reply{.status = 204});
    // delete_ takes no decoder, so a success reply may hold anything, even text that is not JSON.
    server.on("DELETE", "/v1/me/keys/j", Reply::text(200, "not JSON at all"));
    Client client = New(server.url(), "k-1");
    std::string body;
    EXPECT_EQ(messageOf(client.get("/v1/me", keepBody(body))),
              "decode response: unexpected end of JSON input");
    EXPECT_TRUE(client.delete_("/v1/me/keys/k"));
    EXPECT_TRUE(client.delete_("/v1/me/keys/j"));
}

TEST_F(ClientTransportRequest, RawRequestReturnsTheReplyWhateverItsStatus) {
    ScriptedServer server;
    server.on("DELETE", "/v1/me/swarms/s", Reply::json(503, R"({"error":"busy"})"));
    Client client = New(server.url(), "k-1");
    auto r = client.doRequestRaw(Request{"DELETE", "/v1/me/swarms/s", std::nullopt, true});
    // At this level a 503 is a success, because a reply did arrive. The check also guards the use
    // of r-> below.
    ASSERT_TRUE(r) << messageOf(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->body, R"({"error":"busy"})");
    EXPECT_EQ(server.requests()[0].header("X-API-Key"), "k-1");
}

}  // namespace
}  // namespace orvex::client
