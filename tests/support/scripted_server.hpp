#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A scripted HTTP or HTTPS service on 127.0.0.1, for the unit tests of the API client
// and for the e2e runner, which starts two of them per case.
//
//     testsupport::ScriptedServer server;  // listens at once on a free port
//     server.on("GET", "/v1/me", testsupport::Reply::json(200, R"({"id":"u1"})"));
//     auto c = client::New(server.url(), "key-1");
//     auto me = c.GetMe();
//     ASSERT_EQ(server.requests().size(), 1u);
//     EXPECT_EQ(server.requests()[0].header("X-API-Key"), "key-1");
//
// Replies are chosen by method and raw target: the request line's target exactly as
// the client sent it, query included and nothing decoded ("/v1/me/vms/a%2Fb",
// "/v1/x/../y" arrive as written). Several replies scripted for one pair are used in
// order and the last one repeats. A request nobody scripted gets 404 with an empty
// body. Every request is recorded, scripted or not.
//
// HTTPS: pass the files of a certificate, such as a TestPki's (tests/unit/support):
//     testsupport::TestPki pki;
//     testsupport::ScriptedServer server(pki.server());  // url() is https://127.0.0.1:port
// and let the client trust pki.caFile() through SSL_CERT_FILE.
//
// A server that cannot listen leaves the test bed unusable: the process then ends at
// once with exit status 2 and the reason on standard error. Creating a server makes
// the process ignore SIGPIPE (a write to a closed connection raises it). The server
// stops when destroyed.
namespace orvex::testsupport {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A certificate chain and its private key, PEM files.
struct TlsFiles {
    std::string certFile;
    std::string keyFile;
};

// What the server does with one request.
struct Reply {
    int status = 200;
    HeaderList headers;
    std::string body;
    std::chrono::duration<double> delay{0};  // wait this long before answering
    bool stall = false;                      // never answer: hold until the server stops
    bool close = false;                      // drop the connection without any reply
    bool endless = false;                    // send the body (chunked) again and again until
                                             // the client hangs up or the server stops
    std::optional<size_t> cut;               // announce the body's length, send only this
                                             // many bytes of it, then drop the connection

    // A body with Content-Type: application/json.
    static Reply json(int status, std::string body);
    // A body with Content-Type: text/plain.
    static Reply text(int status, std::string body);
    // An empty reply with a Location header.
    static Reply redirect(int status, std::string location);
    static Reply stalled();
    static Reply closed();
};

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string target;  // raw request-line target, query included, not decoded
    HeaderList headers;  // as received, sorted by name
    std::string body;
    int clientPort = 0;  // the client's end of the connection: tells connections apart

    // The value of a header by case-insensitive name, or nullopt when it was not sent.
    std::optional<std::string> header(std::string_view name) const;
};

class ScriptedServer {
public:
    // Plain HTTP.
    ScriptedServer();
    // HTTPS with this certificate.
    explicit ScriptedServer(const TlsFiles& identity);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", no trailing slash.
    const std::string& url() const;
    int port() const;

    void on(const std::string& method, const std::string& target, Reply reply);
    std::vector<RecordedRequest> requests() const;
    // How many TCP connections the recorded requests came over.
    size_t connectionCount() const;

    // Releases stalled requests, ends endless ones, closes every connection and waits
    // for the server's threads. Called by the destructor; safe to call twice.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvex::testsupport
