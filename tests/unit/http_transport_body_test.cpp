#include <gtest/gtest.h>

#include <new>
#include <string>

#include "client/client.hpp"
#include "client/json_decode.hpp"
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

class ClientTransportBody : public testsupport::LocalClientTest {};

// A few megabytes that are not all alike, so a lost or repeated piece shows.
std::string largeBody() {
    std::string body;
    for (int i = 0; body.size() < 3 * 1024 * 1024; ++i) {
        body += "{\"n\":" + std::to_string(i) + "}\n";
    }
    return body;
}

// The announced length only sizes the buffer: the body arrives whole whether its length
// comes first, or the reply is chunked, or the connection's end delimits it.
TEST_F(ClientTransportBody, LargeBodiesArriveWholeWhateverTheirFraming) {
    const std::string body = largeBody();
    std::string chunked;
    for (size_t i = 0; i < body.size(); i += 100000) {
        const std::string piece = body.substr(i, 100000);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        chunked += size + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        {"Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n\r\n" + body},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body},
    };
    for (const auto& c : cases) {
        RawServer raw(c.reply);
        std::string got;
        auto r = New(raw.url(), "").get("/v1/me/vms", keepBody(got));
        EXPECT_EQ(messageOf(r), "") << c.name;
        EXPECT_TRUE(got == body) << c.name << ": " << got.size() << " bytes of " << body.size();
    }
}

// A length far beyond what arrives must neither be taken as the body's size nor cost an
// allocation of that size: the transfer ends as any cut-off reply does, with what arrived.
TEST_F(ClientTransportBody, AnAbsurdAnnouncedLengthIsOnlyAHint) {
    RawServer raw(
        "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\nConnection: close\r\n\r\n{}");
    std::string got;
    auto r = New(raw.url(), "").get("/v1/me/vms", keepBody(got));
    EXPECT_EQ(messageOf(r), "");
    EXPECT_EQ(got, "{}");
}

// An error reply is held to be shown, so only its first MiB is: the message says where it
// was cut, and the status stays the service's. A body of exactly the limit is whole.
TEST_F(ClientTransportBody, HeldBodiesStopAtOneMebibyte) {
    const std::string limit(http::kHeldBodyLimit, 'e');
    const struct {
        std::string body;
        std::string message;
    } cases[] = {
        {limit + "more", limit + " [reply cut at 1 MiB]"},
        {largeBody() + largeBody(),
         largeBody().substr(0, http::kHeldBodyLimit) + " [reply cut at 1 MiB]"},
        {limit, limit},
    };
    for (const auto& c : cases) {
        ScriptedServer server;
        server.on("GET", "/v1/me/vms", Reply::text(502, c.body));
        std::string got;
        auto r = New(server.url(), "").get("/v1/me/vms", keepBody(got));
        ASSERT_FALSE(r);
        const APIError* api = r.error().api();
        ASSERT_NE(api, nullptr) << r.error().message().substr(0, 200);
        EXPECT_EQ(api->StatusCode, 502);
        EXPECT_TRUE(api->Message == c.message)
            << api->Message.size() << " bytes, expected " << c.message.size();
        EXPECT_EQ(got, "");
    }
}

// A redirect's body is not wanted either; however long, the redirect is still followed,
// its Location resolved as for any other: a path, a whole URL, a relative reference.
TEST_F(ClientTransportBody, ALongRedirectBodyIsCutAndTheRedirectFollowed) {
    ScriptedServer server;
    const std::pair<std::string, std::string> hops[] = {
        {"/v1/a", "/v1/b"}, {"/v1/b", server.url() + "/v1/c"}, {"/v1/c", "d"}};
    for (const auto& [from, to] : hops) {
        Reply moved = Reply::redirect(307, to);
        moved.body = largeBody();
        server.on("GET", from, moved);
    }
    server.on("GET", "/v1/d", Reply::json(200, R"({"vms":[]})"));
    std::string got;
    auto r = New(server.url(), "").get("/v1/a", keepBody(got));
    EXPECT_TRUE(r) << messageOf(r).substr(0, 200);
    EXPECT_TRUE(got == R"({"vms":[]})") << got.substr(0, 100);
    EXPECT_EQ(server.requests().size(), 4u);
}

// A reply whose connection closes before the announced length has arrived: what did
// arrive of an error body is the service's message, and a value cut off fails with the
// transfer's reason.
TEST_F(ClientTransportBody, AReplyCutShortCountsAsFarAsItArrived) {
    const std::string head = "Content-Length: 100\r\nConnection: close\r\n\r\n";
    {
        RawServer raw("HTTP/1.1 503 Service Unavailable\r\n" + head + "partial text");
        std::string got;
        auto r = New(raw.url(), "").get("/v1/me/vms", keepBody(got));
        ASSERT_FALSE(r);
        ASSERT_NE(r.error().api(), nullptr) << messageOf(r);
        EXPECT_EQ(r.error().message(), "API error 503: partial text");
    }
    {
        RawServer raw("HTTP/1.1 200 OK\r\n" + head + R"({"id":"vm)");
        VMResponse vm;
        EXPECT_EQ(messageOf(New(raw.url(), "").get("/v1/me/vms/vm-1", decodeInto(vm))),
                  "Get \"" + raw.url() + "/v1/me/vms/vm-1\": transfer closed with 91 bytes " +
                      "remaining to read");
    }
}

TEST_F(ClientTransportBody, AWholeValueIsDecodedThoughTheTransferThenFails) {
    RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" +
                  std::string(R"({"id":"vm-1","state":"running"})"));
    VMResponse vm;
    EXPECT_EQ(messageOf(New(raw.url(), "").get("/v1/me/vms/vm-1", decodeInto(vm))), "");
    EXPECT_EQ(vm.ID, "vm-1");
    EXPECT_EQ(vm.State, "running");
}

// A delete below 400 succeeds whatever its body; one from 400 up is an error however
// little of its body arrived.
TEST_F(ClientTransportBody, DeleteReadsNothingOfASuccessfulReply) {
    const struct {
        std::string reply;
        std::string message;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"mess", ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nnot JSON", ""},
        {"HTTP/1.1 202 Accepted\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz", ""},
        {"HTTP/1.1 204 No Content\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", ""},
        {"HTTP/1.1 409 Conflict\r\nContent-Length: 100\r\n\r\nVM is frozen",
         "API error 409: VM is frozen"},
    };
    for (const auto& c : cases) {
        RawServer raw(c.reply);
        EXPECT_EQ(messageOf(New(raw.url(), "").delete_("/v1/me/vms/vm-1")), c.message) << c.reply;
    }
}

// Memory running out inside a decoder must not cross libcurl's frames as an exception.
TEST_F(ClientTransportBody, ADecoderOutOfMemoryFailsTheDecoding) {
    ScriptedServer server;
    server.on("GET", "/v1/me/vms", Reply::json(200, R"({"vms":[]})"));
    const http::BodyDecoder exhausted{
        .feed = [](std::string_view) -> Result<> { throw std::bad_alloc(); },
        .finish = []() -> Result<> { return {}; },
    };
    EXPECT_EQ(messageOf(New(server.url(), "").get("/v1/me/vms", exhausted)),
              "decode response: out of memory");
}

}  // namespace
}  // namespace orvex::client
