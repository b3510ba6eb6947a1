#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A bare HTTP/1.1 listener on 127.0.0.1 that keeps each request exactly as its bytes
// arrived (request line, header lines, body), for checks a parsing server cannot make,
// such as the spaces around a header value. It answers every request with the fixed
// reply given to it and closes the connection.
//
//     testsupport::RawServer raw("HTTP/1.1 204 No Content\r\n\r\n");
//     client::New(raw.url(), " key ").get("/v1/me", nullptr);
//     raw.requests()[0]  // "GET /v1/me HTTP/1.1\r\nHost: ...\r\nX-API-Key:  key \r\n..."
namespace orvex::testsupport {

class RawServer {
public:
    explicit RawServer(std::string reply);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    // "http://127.0.0.1:<port>"
    const std::string& url() const { return url_; }
    std::vector<std::string> requests() const;

private:
    void serve();
    void serveOne(int fd);

    std::string reply_;
    int listener_ = -1;
    std::string url_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace orvex::testsupport
