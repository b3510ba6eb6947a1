#include <array>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/ssh_key/ssh_key.hpp"
#include "config_testutil.hpp"
#include "support/client_test_env.hpp"
#include "support/command_bed.hpp"
#include "support/stub_service.hpp"

namespace orvex::commands {
namespace {

using config::testutil::readFile;
using config::testutil::ScopedEnv;
using config::testutil::TempDir;
using config::testutil::writeFile;
using testsupport::messageOf;
using testsupport::StubService;

TEST(ExtractFingerprint, FromSHA256ToTheNextBlank) {
    const struct {
        std::string text, want;
    } cases[] = {
        {"key exists: SHA256:abc+/def= (laptop)", "SHA256:abc+/def="},
        {"SHA256:abc", "SHA256:abc"},
        {"x SHA256:a\tb", "SHA256:a"},
        {"x SHA256:a\nb", "SHA256:a"},
        {"SHA256:first SHA256:second", "SHA256:first"},
        {"x SHA256:", "SHA256:"},
        {"sha256:abc", ""},
        {"no fingerprint", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extractFingerprint(c.text), c.want) << c.text;
    }
}

TEST(RandInt, StaysInRangeAndReachesEveryValue) {
    EXPECT_EQ(randInt(1), 0);
    EXPECT_EQ(randInt(0), 0);
    std::array<int, 30> seen{};
    for (int i = 0; i < 3000; ++i) {
        const int64_t v = randInt(30);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 30);
        ++seen[static_cast<size_t>(v)];
    }
    // Each value is expected 100 times; a value never drawn in 3000 tries would mean
    // a broken draw, not bad luck (the chance is about 30 * e^-100).
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GT(seen[i], 0) << i;
    }
    // A bound near the top of the range, where a plain modulo would be most biased.
    const int64_t big = (int64_t{1} << 62) + 1;
    for (int i = 0; i < 100; ++i) {
        const int64_t v = randInt(big);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, big);
    }
}

TEST(GenerateKeyName, TwoListWords) {
    const std::regex shape(
        "(quick|bright|calm|dark|eager|fair|gentle|happy|iron|jolly|keen|"
        "light|merry|noble|orange|proud|quiet|rapid|swift|tall|ultra|vivid|"
        "warm|xenial|young|azure|brave|coral|dusty|ember)-(fox|moon|star|"
        "wave|tree|bird|leaf|rock|wind|fire|lake|peak|rain|snow|sun|wolf|"
        "bear|hawk|deer|owl|fern|pine|oak|elm|ash|jade|ruby|onyx|opal|gold)");
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const std::string name = generateKeyName();
        EXPECT_TRUE(std::regex_match(name, shape)) << name;
        names.insert(name);
    }
    EXPECT_GT(names.size(), 50u);
}

TEST(PrivateKeyPathFor, PubFilesOnly) {
    ScopedEnv home("HOME", "/home/u");
    const struct {
        std::string keyFile, want;
    } cases[] = {
        {"~/.ssh/id_ed25519.pub", "/home/u/.ssh/id_ed25519"},
        {"/keys/a.pub", "/keys/a"},
        {"rel/a.pub", "rel/a"},
        {"a.pub.pub", "a.pub"},
        {"~user/a.pub", "~user/a"},
        {"a.PUB", ""},
        {"a.txt", ""},
        {"-", ""},
        {".pub", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(privateKeyPathFor(c.keyFile), c.want) << c.keyFile;
    }
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(privateKeyPathFor("~/.ssh/id.pub"), "~/.ssh/id");
}

TEST(ReadKeyFile, TrimsAndExpandsHome) {
    TempDir dir;
    writeFile(dir.path("k.pub"), "\xc2\xa0 \tssh-ed25519 AAAA me\r\n\n");
    ScopedEnv home("HOME", dir.path());
    EXPECT_EQ(readKeyFile("~/k.pub").value_or("<failed>"), "ssh-ed25519 AAAA me");
    EXPECT_EQ(messageOf(readKeyFile(dir.path("none.pub"))),
              "open " + dir.path("none.pub") + ": no such file or directory");
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_NE(messageOf(readKeyFile("~/k.pub")), "");
}

class SSHKeysAdd : public ::testing::Test {
protected:
    Result<> add(const std::string& privateKeyPath) {
        cfg.ServerURL = StubService::kURL;
        cfg.APIKey = "key-1";
        bed.configFile = dir.path("cfg.yaml");
        return executeSSHKeysAdd(bed.services(cfg), SSHKeyAddOptions{
                                                        .projectID = "p-1",
                                                        .name = "laptop",
                                                        .publicKey = "ssh-ed25519 AAAA",
                                                        .privateKeyPath = privateKeyPath,
                                                    });
    }

    // The one request every case makes, answered as the case says.
    StubService::Expected& registration() {
        return stub.expect("POST", "/v1/projects/p-1/keys")
            .withBody(R"({"name":"laptop","public_key":"ssh-ed25519 AAAA"})");
    }

    StubService stub;
    TempDir dir;
    config::Config cfg;
    testsupport::CommandBed bed{stub};
    std::ostringstream& out = bed.out;
};

TEST_F(SSHKeysAdd, DuplicateIsLinked) {
    registration().reply(
        409, R"json({"error":"exists as SHA256:xyz (laptop)","code":"DUPLICATE_KEY"})json");
    ASSERT_EQ(messageOf(add("/k/id")), "");
    EXPECT_EQ(out.str(),
              "Key already registered. Linked local key for 'orvex ssh':\n"
              "  Fingerprint: SHA256:xyz\n"
              "  Private key: /k/id\n");
    EXPECT_EQ(readFile(dir.path("cfg.yaml")),
              "server_url: " + std::string(StubService::kURL) +
                  "\napi_key: key-1\nssh_keys:\n    SHA256:xyz: /k/id\n");
}

TEST_F(SSHKeysAdd, DuplicateWithoutPathIsTheServiceError) {
    registration().reply(409, R"({"error":"exists as SHA256:xyz","code":"DUPLICATE_KEY"})");
    const auto r = add("");
    ASSERT_FALSE(r);
    ASSERT_NE(r.error().api(), nullptr);
    EXPECT_EQ(r.error().message(), "API error 409 (DUPLICATE_KEY): exists as SHA256:xyz");
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(cfg.SSHKeys.has_value());
}

TEST_F(SSHKeysAdd, RegisteredAndLinked) {
    registration().reply(
        201, R"({"id":"k1","name":"laptop","fingerprint":"SHA256:new","expires_at":"e"})");
    cfg.SSHKeys = std::map<std::string, std::string>{{"SHA256:old", "/old"}};
    ASSERT_EQ(messageOf(add("/k/id")), "");
    EXPECT_EQ(out.str(),
              "SSH key registered:\n"
              "  ID:          k1\n"
              "  Name:        laptop\n"
              "  Fingerprint: SHA256:new\n"
              "  Expires:     e\n"
              "  Private key: /k/id (saved for 'orvex ssh')\n"
              "\n"
              "Key will be injected into VMs at spawn time.\n");
    EXPECT_EQ(cfg.SSHKeys, (std::map<std::string, std::string>{{"SHA256:new", "/k/id"},
                                                               {"SHA256:old", "/old"}}));
    const auto& requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, R"({"name":"laptop","public_key":"ssh-ed25519 AAAA"})");
}

}  // namespace
}  // namespace orvex::commands
