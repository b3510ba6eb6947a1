#include <gtest/gtest.h>

#include <string>

#include "client/client.hpp"
#include "support/client_test_env.hpp"
#include "support/raw_server.hpp"

namespace orvex::client {
namespace {

using testsupport::keepBody;
using testsupport::messageOf;
using testsupport::RawServer;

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
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked},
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
// allocation of that size: the transfer ends as any cut-off reply does.
TEST_F(ClientTransportBody, AnAbsurdAnnouncedLengthIsOnlyAHint) {
    RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\nConnection: close\r\n\r\n{}");
    std::string got;
    auto r = New(raw.url(), "").get("/v1/me/vms", keepBody(got));
    EXPECT_NE(messageOf(r).find("Get \"" + raw.url() + "/v1/me/vms\": "), std::string::npos) << messageOf(r);
    EXPECT_EQ(got, "");
}

}  // namespace
}  // namespace orvex::client
