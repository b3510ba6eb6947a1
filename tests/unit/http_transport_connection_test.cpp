/*
 * Pins the error text of requests that end without a usable reply: the method, the quoted URL,
 * then a reason. The scripted server's answers are set before the client sends, and its list of
 * requests and connection count show afterwards what went over the wire. The last two tests need
 * no network: they call the functions that word a time limit and a libcurl failure directly.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "client/client.hpp"
#include "http/transport_error.hpp"
#include "support/client_test_env.hpp"
#include "support/scripted_server.hpp"

namespace orvex::client {
namespace {

using namespace std::chrono_literals;
using testsupport::keepBody;
using testsupport::messageOf;
using testsupport::Reply;
using testsupport::ScriptedServer;

class ClientTransportConnection : public testsupport::LocalClientTest {};

// Distinctive enough that finding it in an error message means the key leaked into it.
const std::string kSecret = "sk-secret-0123456789";

// A port on 127.0.0.1 where nothing listens: bound, then let go.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The zeroed address leaves the port at 0, so the kernel picks a free one; getsockname then
    // writes it back into addr, which would otherwise still hold 0.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(ClientTransportConnection, RefusedConnectionNamesMethodAndURL) {
    const std::string base = "http://127.0.0.1:" + std::to_string(closedPort());
    Client client = New(base, kSecret);
    auto get = client.get("/v1/me/vms", {});
    ASSERT_FALSE(get);
    EXPECT_EQ(get.error().message(), "Get \"" + base + "/v1/me/vms\": connection refused");
    // No HTTP reply came, so there is no status for an API error to carry.
    EXPECT_EQ(get.error().api(), nullptr);
    EXPECT_EQ(messageOf(client.post("/v1/me/keys", "{}", {})),
              "Post \"" + base + "/v1/me/keys\": connection refused");
    EXPECT_EQ(messageOf(client.delete_("/v1/me/keys/1")),
              "Delete \"" + base + "/v1/me/keys/1\": connection refused");
}

TEST_F(ClientTransportConnection, TimeLimitEndsAStalledRequest) {
    ScriptedServer server;
    server.on("GET", "/v1/me", Reply::stalled());
    Client client = New(server.url(), kSecret);
    client.setTimeout(1s);
    auto r = client.get("/v1/me", {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "Get \"" + server.url() + "/v1/me\": request timed out after 1s");
}

TEST_F(ClientTransportConnection, TimeLimitCoversWaitingForTheReply) {
    ScriptedServer server;
    Reply slow = Reply::json(200, "{}");
    // Far beyond the 300ms limit, so the reply cannot win the race; the limit must run while the
    // client is only waiting.
    slow.delay = 5s;
    server.on("POST", "/v1/me/vms", slow);
    Client client = New(server.url(), kSecret);
    client.setTimeout(300ms);
    EXPECT_EQ(messageOf(client.post("/v1/me/vms", "{}", {})),
              "Post \"" + server.url() + "/v1/me/vms\": request timed out after 300ms");
}

TEST_F(ClientTransportConnection, ConnectionClosedWithoutReply) {
    ScriptedServer server;
    server.on("GET", "/v1/me", Reply::closed());
    Client client = New(server.url(), kSecret);
    EXPECT_EQ(messageOf(client.get("/v1/me", {})),
              "Get \"" + server.url() + "/v1/me\": empty reply from server");
}

TEST_F(ClientTransportConnection, URLsThatCannotBeUsedAreErrorsBeforeAnythingIsSent) {
    struct Case {
        std::string base;
        std::string message;
    };
    // The first two have no scheme, so the quoted scheme is empty. libcurl itself can handle ftp
    // and file URLs, so without a check of the scheme such a base could be fetched.
    const Case cases[] = {
        {"", "Get \"/v1/me\": unsupported protocol scheme \"\""},
        {"api.orvex.dev", "Get \"api.orvex.dev/v1/me\": unsupported protocol scheme \"\""},
        {"ftp://127.0.0.1", "Get \"ftp://127.0.0.1/v1/me\": unsupported protocol scheme \"ftp\""},
        {"file:///etc", "Get \"file:///etc/v1/me\": unsupported protocol scheme \"file\""},
    };
    for (const Case& c : cases) {
        Client client = New(c.base, kSecret);
        EXPECT_EQ(messageOf(client.get("/v1/me", {})), c.message);
    }
    Client spaced = New("http://exa mple.com", kSecret);
    std::string message = messageOf(spaced.get("/v1/me", {}));
    EXPECT_TRUE(message.starts_with("Get \"http://exa mple.com/v1/me\": ")) << message;
}

TEST_F(ClientTransportConnection, KeyThatWouldBreakTheHeaderIsRefusedAndNotShown) {
    ScriptedServer server;
    server.on("GET", "/v1/me", Reply::json(200, "{}"));
    // A line break in the key would end the header and start another, here X-Admin. The length 3
    // keeps the NUL inside the third key; built from the bare literal it would stop at "a".
    for (const std::string& key :
         {kSecret + "\r\nX-Admin: 1", kSecret + "\n", std::string("a\0b", 3)}) {
        Client client = New(server.url(), key);
        std::string message = messageOf(client.get("/v1/me", {}));
        EXPECT_TRUE(message.starts_with("Get \"" + server.url() +
                                        "/v1/me\": invalid X-API-Key header value"))
            << message;
        EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
    }
    // The server had a good answer ready but saw no request, so the refusal comes before sending.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientTransportConnection, KeyNeverAppearsInTransportErrors) {
    ScriptedServer server;
    server.on("GET", "/v1/x", Reply::closed());
    server.on("GET", "/v1/y", Reply::stalled());
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort());
    const std::pair<std::string, std::string> requests[] = {
        {server.url(), "/v1/x"}, {server.url(), "/v1/y"}, {refused, "/v1/z"}, {"", "/v1/z"}};
    for (const auto& [base, path] : requests) {
        Client client = New(base, kSecret);
        client.setTimeout(200ms);
        std::string message = messageOf(client.get(path, {}));
        // messageOf gives an empty text on success, and searching that for the key would pass
        // without testing an error.
        EXPECT_FALSE(message.empty()) << path;
        EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
    }
}

TEST_F(ClientTransportConnection, SuccessiveClientsShareOneConnection) {
    ScriptedServer server;
    server.on("GET", "/v1/me/projects", Reply::json(200, R"({"projects":[]})"));
    server.on("POST", "/v1/me/vms", Reply::json(201, R"({"vm_id":"vm-1"})"));
    std::string body;
    // Each client is a temporary gone by the end of its statement, so the connection has to
    // outlive the client that opened it. The third has no key: a change of key opens no new
    // connection either.
    ASSERT_TRUE(New(server.url(), kSecret).get("/v1/me/projects", keepBody(body)));
    ASSERT_TRUE(New(server.url(), kSecret).post("/v1/me/vms", "{}", keepBody(body)));
    ASSERT_TRUE(New(server.url(), "").get("/v1/me/projects", keepBody(body)));
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(ClientTransportErrorText, LimitsReadAsDurations) {
    // From one second up the unit is s with trailing zeros dropped, so 1050ms reads 1.05s and
    // 30000ms reads 30s; below that it stays in ms.
    EXPECT_EQ(http::limitText(30000ms), "30s");
    EXPECT_EQ(http::limitText(1500ms), "1.5s");
    EXPECT_EQ(http::limitText(1050ms), "1.05s");
    EXPECT_EQ(http::limitText(250ms), "250ms");
}

TEST(ClientTransportErrorText, ReasonsAreLowerCasedButAcronymsKept) {
    // The first letter is lowered to fit after the URL in a message, but a word in capitals such
    // as SSL stays as it is.
    EXPECT_EQ(
        http::failureReason(
            {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: nowhere.invalid", 0, ""}, 30s),
        "could not resolve host: nowhere.invalid");
    EXPECT_EQ(http::failureReason(
                  {CURLE_PEER_FAILED_VERIFICATION,
                   "SSL certificate problem: unable to get local issuer certificate", 0, ""},
                  30s),
              "SSL certificate problem: unable to get local issuer certificate");
    // libcurl's own text gives the elapsed 30001 ms; the message names the limit passed as the
    // second argument instead.
    EXPECT_EQ(http::failureReason(
                  {CURLE_OPERATION_TIMEDOUT, "Operation timed out after 30001 ms", 0, ""}, 30s),
              "request timed out after 30s");
    // The system's error number takes precedence over libcurl's general text.
    EXPECT_EQ(http::failureReason(
                  {CURLE_COULDNT_CONNECT, "Failed to connect after 0 ms", ECONNREFUSED, ""}, 30s),
              "connection refused");
    // With the first text empty, the last field supplies the reason, and its first letter is
    // lowered too.
    EXPECT_EQ(
        http::failureReason({CURLE_SEND_ERROR, "", 0, "Failed sending data to the peer"}, 30s),
        "failed sending data to the peer");
}

}  // namespace
}  // namespace orvex::client
