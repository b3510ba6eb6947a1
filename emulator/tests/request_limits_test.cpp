/*
 * Drives raw loopback sockets and HTTP library clients against a running emulator, to pin down how
 * it treats requests that are too large, chunked or compressed. Two socket helpers do what a
 * well-behaved library would not: one keeps writing until the other end closes and reports how
 * much went out, the other sends exact bytes and returns the raw answer. The flooding tests
 * bracket the bytes taken between a lower and an upper bound, then check that ordinary requests
 * still get through. Each test starts an emulator of its own, so no state passes between them.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

// Far more than a request may bring, and far less than an unlimited server would take in.
constexpr std::size_t kFloodBytes = 128 << 20;
// What the network may still have taken after the emulator stopped reading: the request's
// own limit and the socket buffers of both ends.
constexpr std::size_t kMostAccepted = 16 << 20;

struct Flood {
    // Bytes that send() took. Some of them may still sit in socket buffers, so this is an upper
    // bound on what the emulator has read.
    std::size_t accepted = 0;
    bool cutOff = false;  // the emulator ended the connection (not: the sending stalled)
};

// An attacker's client: sends `head`, then `piece` again and again, until the emulator ends
// the connection or kFloodBytes have gone out.
Flood flood(int port, const std::string& head, const std::string& piece) {
    Flood result;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int sendBuffer = 64 << 10;
    // Kept small so that few of the bytes counted as accepted are merely waiting at this end.
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    timeval stall{30,
                  0};  // a server that stops reading without closing fails the test, not hangs it
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ADD_FAILURE() << "connect: " << std::strerror(errno);
        ::close(fd);
        return result;
    }
    bool first = true;
    while (result.accepted < kFloodBytes) {
        const std::string& data = first ? head : piece;
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE would
        // kill the whole test program.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            // A send that runs into the 30 s limit fails with EAGAIN instead, which leaves cutOff
            // false.
            result.cutOff = errno == EPIPE || errno == ECONNRESET;
            break;
        }
        result.accepted += static_cast<std::size_t>(n);
        first = false;
    }
    ::close(fd);
    return result;
}

// Connects, sends `request` whole and reads until the emulator ends the connection.
std::string exchange(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval stall{30, 0};
    // After 30 s of silence recv() fails and the loop below ends just as it does at a normal
    // close, so the caller gets whatever had arrived by then.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &stall, sizeof stall);
    std::string received;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
        ADD_FAILURE() << "cannot send the request: " << std::strerror(errno);
    } else {
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
            received.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return received;
}

// One chunk in HTTP/1.1 framing: the size in hex, the data, each followed by CRLF. chunk(65536) is
// "10000\r\n", 65536 letters and "\r\n", 65545 bytes in all. Repeating it never ends the body,
// since only a chunk of size zero would.
std::string chunk(std::size_t size) {
    char line[32];
    std::snprintf(line, sizeof line, "%zx\r\n", size);
    return line + std::string(size, 'a') + "\r\n";
}

TEST(RequestLimits, CutOffAnEndlessRequestSoonAfterTheLimit) {
    RunningEmulator emulator;
    // Stops before the blank line, so that each case can add its own framing header and then close
    // the head.
    const std::string post =
        "POST /v1/auth/signup HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n";
    struct Case {
        const char* what;
        std::string head;
        std::string piece;
    };
    // The cases differ in what could give the excess away: the sum of many chunks, a single chunk
    // announced as 2^63 - 1 bytes, a declared length of 600 MiB, a body with no framing at all, or
    // a head that grows without end, in one line or in many.
    for (const Case& c : {
             Case{"chunked body", post + "Transfer-Encoding: chunked\r\n\r\n", chunk(64 << 10)},
             Case{"one endless chunk",
                  post + "Transfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\n",
                  std::string(64 << 10, 'a')},
             Case{"declared length over the limit", post + "Content-Length: 629145600\r\n\r\n",
                  std::string(64 << 10, 'a')},
             Case{"body without a length", post + "\r\n", std::string(64 << 10, 'a')},
             Case{"request line", "GET /", std::string(64 << 10, 'a')},
             Case{"header line",
                  "GET /v1/tiers HTTP/1.1\r\nX-Padding: ", std::string(64 << 10, 'a')},
             Case{"header lines", "GET /v1/tiers HTTP/1.1\r\n",
                  "X-Padding: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n"},
         }) {
        Flood result = flood(emulator.port(), c.head, c.piece);
        EXPECT_TRUE(result.cutOff)
            << c.what << ": not cut off after " << result.accepted << " bytes";
        // The lower bound shows that the connection was not dropped before a permitted body's
        // worth had gone out, the upper one that reading stopped soon after that.
        EXPECT_GT(result.accepted, kMaxBodyBytes) << c.what;
        EXPECT_LT(result.accepted, kMostAccepted) << c.what;
        // The emulator goes on serving everybody else.
        EXPECT_EQ(emulator.get("/v1/tiers").status, 200) << c.what;
    }
}

// A content provider without a length makes httplib send the body chunked. The signups follow each
// other on one client, so bytes left over from one body would be parsed as the start of the next
// request and spoil its reply.
TEST(RequestLimits, TakeChunkedBodiesUnderTheLimitOnAKeptAliveConnection) {
    RunningEmulator emulator;
    httplib::Client client("127.0.0.1", emulator.port());
    client.set_keep_alive(true);
    for (const char* email : {"one@example.com", "two@example.com", "three@example.com"}) {
        std::string body = json{{"email", email}, {"password", "long enough"}}.dump();
        auto reply = client.Post(
            "/v1/auth/signup",
            [&body](std::size_t offset, httplib::DataSink& sink) {
                // Two chunks, split inside the JSON text.
                if (offset == 0) {
                    // Returning without done() makes httplib call again, with offset at the bytes
                    // already written: a body of 61 bytes goes out as 30 and then 31.
                    return sink.write(body.data(), body.size() / 2);
                }
                bool ok = sink.write(body.data() + offset, body.size() - offset);
                // Ends the body with the closing zero-size chunk; without it the provider would be
                // called once more.
                sink.done();
                return ok;
            },
            "application/json");
        ASSERT_TRUE(reply) << email << ": " << httplib::to_string(reply.error());
        EXPECT_EQ(reply->status, 201) << email << ": " << reply->body;
        // The code is looked up by address, so it is found only if the two halves were joined to
        // the right JSON.
        EXPECT_EQ(emulator.lastCode("verification", email).size(), 6u) << email;
    }
}

TEST(RequestLimits, HoldOverTls) {
    ScratchDir dir;
    TlsFiles files;
    ASSERT_EQ(prepareTls(dir.path(), "127.0.0.1", files), "");
    std::string error;
    TlsContext context = serverContext(files, error);
    ASSERT_TRUE(context) << error;
    RunningEmulator emulator({}, std::move(context));

    httplib::SSLClient client("127.0.0.1", emulator.port());
    client.set_ca_cert_path(files.caCert.c_str());
    client.enable_server_certificate_verification(true);
    auto tiers = client.Get("/v1/tiers");
    ASSERT_TRUE(tiers) << httplib::to_string(tiers.error());
    EXPECT_EQ(tiers->status, 200);

    std::size_t accepted = 0;
    std::string piece(64 << 10, 'a');
    auto reply = client.Post(
        "/v1/auth/signup",
        [&](std::size_t, httplib::DataSink& sink) {
            // Gives up after 2048 pieces of 64 KiB, which is kFloodBytes. Returning false makes
            // the client abandon the request, so a failed write ends the flood too.
            if (accepted >= kFloodBytes || !sink.write(piece.data(), piece.size())) {
                return false;
            }
            accepted += piece.size();
            return true;
        },
        "application/json");
    EXPECT_GT(accepted, kMaxBodyBytes);
    EXPECT_LT(accepted, kMostAccepted);
    // The message reads reply->status only when the expectation fails, which is when there is a
    // reply to read.
    EXPECT_FALSE(reply) << "the emulator answered an endless body: " << reply->status;

    // A new client, so that the check rests on a fresh connection and handshake and not on the one
    // that was cut off.
    httplib::SSLClient again("127.0.0.1", emulator.port());
    again.set_ca_cert_path(files.caCert.c_str());
    auto after = again.Get("/v1/tiers");
    ASSERT_TRUE(after) << httplib::to_string(after.error());
    EXPECT_EQ(after->status, 200);
}

TEST(RequestLimits, MeasureAChunkedBodyOnceItIsTaken) {
    RunningEmulator emulator;
    std::string head = R"({"email":"a@b.c","password":")";
    for (std::size_t size : {kMaxBodyBytes + 1, kMaxBodyBytes}) {
        // The 2 stands for the closing quote and brace. For 1048576 bytes, the head takes 29 and
        // the password gets 1048545 letters.
        std::string body = head + std::string(size - head.size() - 2, 'x') + "\"}";
        ASSERT_EQ(body.size(), size);
        httplib::Client client("127.0.0.1", emulator.port());
        auto reply = client.Post(
            "/v1/auth/signup",
            [&body](std::size_t offset, httplib::DataSink& sink) {
                // At exactly 1 MiB this makes 17 writes of 60000 bytes and a last one of 28576, so
                // the limit is met by a sum of chunks and not by one size.
                std::size_t n = std::min<std::size_t>(body.size() - offset, 60000);
                bool ok = sink.write(body.data() + offset, n);
                if (offset + n == body.size()) {
                    sink.done();
                }
                return ok;
            },
            "application/json");
        ASSERT_TRUE(reply) << size << ": " << httplib::to_string(reply.error());
        // Both sizes end in 400, so only the error text below tells the size limit from the
        // password rule.
        EXPECT_EQ(reply->status, 400) << size;
        // Exactly 1 MiB still reaches the handler, which then judges the password itself.
        EXPECT_EQ(
            json::parse(reply->body, nullptr, false).value("error", ""),
            size > kMaxBodyBytes ? "request body is larger than 1 MiB" : "password is too long");
    }
}

TEST(RequestLimits, RefuseCompressedBodiesWithoutReadingThem) {
    RunningEmulator emulator;
    // Inflated, this body would be 64 MiB of zeros.
    httplib::Client client("127.0.0.1", emulator.port());
    // Compressed, the zeros shrink to far less than 1 MiB, so the size limit on the bytes sent
    // cannot be what refuses them.
    client.set_compress(true);
    auto bomb = client.Post("/v1/auth/signup", std::string(64 << 20, '\0'), "application/json");
    ASSERT_TRUE(bomb) << httplib::to_string(bomb.error());
    EXPECT_EQ(bomb->status, 400);
    EXPECT_EQ(json::parse(bomb->body, nullptr, false),
              (json{{"error", "compressed request bodies are not accepted"},
                    {"code", "VALIDATION_ERROR"}}));

    // The body of a refused request is never taken for a request of its own.
    std::string inner = "GET /v1/tiers HTTP/1.1\r\nHost: localhost\r\n\r\n";
    // The declared length covers the inner request exactly, so it is properly a body. Were it left
    // unread on an open connection, it would be parsed as a second request.
    std::string received = exchange(emulator.port(),
                                    "POST /v1/auth/signup HTTP/1.1\r\nHost: localhost\r\n"
                                    "Content-Encoding: gzip\r\nContent-Length: " +
                                        std::to_string(inner.size()) + "\r\n\r\n" + inner);
    EXPECT_TRUE(received.starts_with("HTTP/1.1 400 ")) << received;
    EXPECT_NE(received.find("compressed request bodies are not accepted"), std::string::npos)
        << received;
    // The search starts at 1 to pass over the status line at 0; a further match would be a second
    // response.
    EXPECT_EQ(received.find("HTTP/1.1", 1), std::string::npos) << received;
}

}  // namespace
}  // namespace orvex::emulator
