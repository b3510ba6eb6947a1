#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/case_text.hpp"

namespace orvex::e2e {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// What the scripted service answers to one request.
struct Reply {
    int status = 200;
    HeaderList headers;
    std::string body;
    double delaySeconds = 0;  // wait before answering
    bool stall = false;       // never answer; the connection is closed when the run ends
    bool close = false;       // close the connection without answering
    bool endless = false;     // send the body again and again (chunked) until the client hangs up
};

// One request as the service saw it.
struct RecordedRequest {
    std::string method;
    std::string target;  // the request line's target as sent, query string included
    HeaderList headers;
    std::string body;

    // The first value of a header, by case-insensitive name.
    std::optional<std::string> header(std::string_view name) const;
};

// An HTTP server on 127.0.0.1 that answers canned replies by method and exact target
// and records every request. Several replies for one method and target are used in
// order, the last one again for every later request; a request without one gets 404.
class ScriptedServer {
public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Listens on a free port and returns it.
    Outcome<int> start();
    void add(const std::string& method, const std::string& target, Reply reply);
    // Releases stalled requests and stops; waits for the server's threads.
    void stop();
    std::vector<RecordedRequest> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvex::e2e
