#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "client/transport.hpp"
#include "http/message.hpp"
#include "http/transport.hpp"

// A stand-in of the service for commands run in process, put in the place of the network
// (client::Transport). Shared by the tests of command behaviour.
namespace orvex::testsupport {

// Answers only the requests it was told to expect, each as many times as it was told,
// and fails the test on any other request and on any expected one left unmade
// (verify(), which the destructor calls). A request it does not expect gets an error
// before a reply, as a refused connection would.
class StubService final : public client::Transport {
public:
    // The server a test's configuration names; requests elsewhere are unexpected.
    static constexpr const char* kURL = "https://stub.orvex.test";

    struct Expected {
        std::string method;
        std::string target;               // path and query, as sent
        std::optional<std::string> body;  // nullopt: any body
        int times = 1;
        int status = 200;
        std::string replyBody;
        int made = 0;

        // The request's body must be this, byte for byte.
        Expected& withBody(std::string b) {
            body = std::move(b);
            return *this;
        }
        // Expected this many times instead of once.
        Expected& repeated(int n) {
            times = n;
            return *this;
        }
        void reply(int replyStatus, std::string replyText) {
            status = replyStatus;
            replyBody = std::move(replyText);
        }
    };

    // What a request carried, as the client handed it over.
    struct Seen {
        std::string method;
        std::string target;
        std::optional<std::string> body;
        std::string apiKey;  // "" when none was sent
    };

    StubService() = default;
    StubService(const StubService&) = delete;
    StubService& operator=(const StubService&) = delete;
    ~StubService();

    // Expects method and target once; answers 200 with an empty body unless reply() says
    // otherwise.
    Expected& expect(std::string method, std::string target);

    // Fails the test for every expected request not made as often as expected.
    void verify();

    const std::vector<Seen>& requests() const { return seen_; }

    Result<http::Response> send(const http::Transfer& transfer) override;

private:
    std::deque<Expected> expected_;  // a deque keeps the references expect() gave out
    std::vector<Seen> seen_;
    bool verified_ = false;
};

}  // namespace orvex::testsupport
