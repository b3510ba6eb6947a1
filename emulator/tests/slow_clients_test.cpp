#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "emulator_process.hpp"
#include "slow_client.hpp"

namespace orvex::emulator {
namespace {

// A request head that a slow client never finishes.
const std::string kEndlessHead = "GET /v1/tiers HTTP/1.1\r\nHost: localhost\r\nX-Slow: ";
// Far longer than the emulator may take, so that only a fault makes a test wait this long.
constexpr auto kNeverThatLong = std::chrono::seconds(60);

struct ContextFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using ClientContext = std::unique_ptr<SSL_CTX, ContextFree>;

// What the slow clients use: no check of the server's certificate, they want only its time.
ClientContext tlsClient(bool https) {
    return ClientContext(https ? SSL_CTX_new(TLS_client_method()) : nullptr);
}

// Slow clients that each send a byte every tenth of a second, in a thread of their own,
// never finishing their requests: the emulator's limit of a few seconds between two reads
// never ends them.
class Tricklers {
public:
    Tricklers(int count, int port, SSL_CTX* tls) {
        for (int i = 0; i < count; ++i) {
            clients_.push_back(std::make_unique<SlowClient>(port, tls));
            clients_.back()->send(kEndlessHead);
        }
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                for (auto& c : clients_) {
                    c->send("a");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~Tricklers() { halt(); }
    // Stops sending; the connections stay.
    void halt() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    std::vector<std::unique_ptr<SlowClient>>& clients() { return clients_; }

private:
    std::vector<std::unique_ptr<SlowClient>> clients_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

httplib::Result honestTiers(const EmulatorProcess& emulator, bool https) {
    if (https) {
        httplib::SSLClient client("127.0.0.1", emulator.port());
        client.set_ca_cert_path(emulator.caFile().c_str());
        client.enable_server_certificate_verification(true);
        client.set_read_timeout(kNeverThatLong);
        return client.Get("/v1/tiers");
    }
    httplib::Client client("127.0.0.1", emulator.port());
    client.set_read_timeout(kNeverThatLong);
    return client.Get("/v1/tiers");
}

struct Crowd {
    bool https;
    int slow;
};

// The slow clients outlast the honest request, so it was answered while they were all
// being served, not once they were cut off.
TEST(SlowClients, DoNotStallAnybodyElse) {
    for (const Crowd& c : {Crowd{false, 8}, Crowd{true, 16}}) {
        std::string what = std::to_string(c.slow) + (c.https ? " over HTTPS" : " over HTTP");
        ScratchDir dir;
        std::vector<std::string> args{"--listen",          "127.0.0.1:0",       "--tls-dir",
                                      dir.path() + "/tls", "--request-timeout", "600"};
        if (!c.https) {
            args.push_back("--http");
        }
        EmulatorProcess emulator({args, {}, {}});
        ASSERT_TRUE(emulator.listening()) << emulator.log();
        ClientContext tls = tlsClient(c.https);
        Tricklers slow(c.slow, emulator.port(), tls.get());

        auto tiers = honestTiers(emulator, c.https);
        ASSERT_TRUE(tiers) << what << ": " << httplib::to_string(tiers.error());
        EXPECT_EQ(tiers->status, 200) << what;
        slow.halt();
        for (auto& client : slow.clients()) {
            EXPECT_FALSE(client->ended()) << what << ": a slow client was cut off first";
        }
        slow.clients().clear();
        EXPECT_EQ(emulator.stop(), 0) << what;
    }
}

struct Trickle {
    const char* what;
    bool https;
    std::string head;
    std::string piece;
};

TEST(SlowClients, AreCutOffAtTheRequestTimeLimit) {
    ScratchDir dir;
    for (const Trickle& c : {
             Trickle{"request head", false, kEndlessHead, "a"},
             Trickle{"body", false,
                     "POST /v1/auth/login HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
                     "application/json\r\nContent-Length: 100000\r\n\r\n",
                     " "},
             Trickle{"request head over TLS", true, kEndlessHead, "a"},
         }) {
        std::vector<std::string> args{"--listen",          "127.0.0.1:0",       "--tls-dir",
                                      dir.path() + "/tls", "--request-timeout", "1"};
        if (!c.https) {
            args.push_back("--http");
        }
        EmulatorProcess emulator({args, {}, {}});
        ASSERT_TRUE(emulator.listening()) << emulator.log();
        ClientContext tls = tlsClient(c.https);
        SlowClient slow(emulator.port(), tls.get());
        slow.send(c.head);
        auto giveUp = std::chrono::steady_clock::now() + kNeverThatLong;
        while (!slow.ended() && std::chrono::steady_clock::now() < giveUp) {
            slow.send(c.piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(slow.ended()) << c.what << ": still served after a minute";
        auto tiers = honestTiers(emulator, c.https);
        ASSERT_TRUE(tiers) << c.what << ": " << httplib::to_string(tiers.error());
        EXPECT_EQ(tiers->status, 200) << c.what;
        EXPECT_EQ(emulator.stop(), 0) << c.what;
    }
}

TEST(ClientConnections, AreLimitedPerAddress) {
    EmulatorProcess emulator({{"--listen", "127.0.0.1:0", "--http", "--max-client-connections", "4",
                               "--request-timeout", "600"},
                              {},
                              {}});
    ASSERT_TRUE(emulator.listening()) << emulator.log();
    const std::string tiers = "GET /v1/tiers HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const std::string lastTiers =
        "GET /v1/tiers HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    // Each holds its connection with an unfinished second request, once its first was answered.
    std::vector<std::unique_ptr<SlowClient>> holders;
    for (int i = 0; i < 4; ++i) {
        holders.push_back(std::make_unique<SlowClient>(emulator.port(), nullptr));
        holders.back()->send(tiers);
        ASSERT_TRUE(holders.back()->reply().starts_with("HTTP/1.1 200 ")) << i;
        holders.back()->send(kEndlessHead);
    }

    EXPECT_EQ(exchange("127.0.0.1", emulator.port(), lastTiers), "");
    EXPECT_TRUE(exchange("127.0.0.2", emulator.port(), lastTiers).starts_with("HTTP/1.1 200 "));
    EXPECT_NE(emulator.log().find("orvex-emulator: refusing connections from 127.0.0.1: 4 are "
                                  "open already (--max-client-connections)"),
              std::string::npos)
        << emulator.log();

    // Once the holders have gone, the address is served again.
    holders.clear();
    std::string again;
    auto giveUp = std::chrono::steady_clock::now() + kNeverThatLong;
    while (!again.starts_with("HTTP/1.1 200 ") && std::chrono::steady_clock::now() < giveUp) {
        again = exchange("127.0.0.1", emulator.port(), lastTiers);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(again.starts_with("HTTP/1.1 200 ")) << again;
    EXPECT_EQ(emulator.stop(), 0);
}

}  // namespace
}  // namespace orvex::emulator
