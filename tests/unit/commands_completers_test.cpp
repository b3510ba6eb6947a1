#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/complete.hpp"
#include "commands/root.hpp"
#include "commands/session.hpp"
#include "config_testutil.hpp"
#include "support/stub_service.hpp"

// The completers as the completion command runs them, in process: the line's
// configuration from the session, the service through the session's transport.
namespace orvex::commands {
namespace {

using config::testutil::TempDir;
using config::testutil::writeFile;
using testsupport::StubService;

const char* const kVMs =
    R"({"vms":[{"id":"vm-a1","state":"running","ipv6_address":"2001:db8::1"},)"
    R"({"id":"vm-b2","state":"frozen"},{"id":"vm-a3","state":"running"}],"count":3})";

class Completers : public ::testing::Test {
protected:
    // The reply to `orvex <words>` completed, with the configuration file of serverURL
    // and a key.
    std::string complete(const std::string& serverURL, std::vector<std::string> words) {
        writeFile(dir.path("c.yaml"), "server_url: " + serverURL + "\napi_key: key-1\n");
        words.insert(words.begin(), {"--config", dir.path("c.yaml")});
        cli::Command root = rootCommand();
        cli::link(root);
        Session session(stub);
        return cli::completionReply(root, words, cli::Completion{.app = session});
    }

    StubService stub;
    TempDir dir;
};

TEST_F(Completers, AskTheConfiguredServerWithItsKey) {
    stub.expect("GET", "/v1/me/vms").reply(200, kVMs);
    EXPECT_EQ(complete(StubService::kURL, {"vm", "delete", "vm-a"}),
              "vm-a1\trunning 2001:db8::1\nvm-a3\trunning\n:4\n");
    ASSERT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(stub.requests()[0].apiKey, "key-1");
}

// --server names another server: values that need the key are not asked for at all;
// the catalogue, which needs none, is asked of that server without the key.
TEST_F(Completers, SendTheKeyToNoServerButTheFilesOwn) {
    EXPECT_EQ(
        complete("https://file.orvex.test", {"--server", StubService::kURL, "vm", "delete", ""}),
        ":4\n");
    stub.expect("GET", "/v1/blueprints")
        .reply(200, R"({"blueprints":[{"id":"base","name":"Base"}],"count":1})");
    EXPECT_EQ(complete("https://file.orvex.test",
                       {"--server", StubService::kURL, "blueprints", "show", ""}),
              "base\tBase\n:4\n");
    ASSERT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(stub.requests()[0].apiKey, "");
}

TEST_F(Completers, OfferNothingWhenTheServiceFails) {
    stub.expect("GET", "/v1/me/vms").reply(500, R"({"error":"down"})");
    EXPECT_EQ(complete(StubService::kURL, {"vm", "delete", ""}), ":4\n");
}

}  // namespace
}  // namespace orvex::commands
