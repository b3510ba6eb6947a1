#include <gtest/gtest.h>

#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

constexpr const char* kKey =
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIHcf8s6WEU2/QzrxsU8Y6PAElwp9Oz1Itd2VfcZJI4Yq fixture-ed25519";
constexpr const char* kFingerprint = "SHA256:DkVmztfcVi7HSS8Pj0iDZQk+8UWD7laky/+E0MQCz2E";

class SshKeysTest : public ::testing::Test {
protected:
    HttpReply add(const json& body) { return emulator.post(keysPath, body, key); }

    RunningEmulator emulator;
    std::string key = emulator.newAccount("ssh@example.com");
    std::string project = emulator.firstProjectId(key);
    std::string keysPath = "/v1/projects/" + project + "/keys";
};

TEST_F(SshKeysTest, RegistersAKeyUnderItsFingerprint) {
    HttpReply added = add({{"public_key", kKey}, {"name", "laptop"}});
    ASSERT_EQ(added.status, 201) << added.text;
    EXPECT_EQ(added.body["fingerprint"], kFingerprint);
    EXPECT_EQ(added.body["name"], "laptop");
    EXPECT_TRUE(added.body["revoked_at"].is_null());
    HttpReply list = emulator.get(keysPath, key);
    EXPECT_EQ(list.body["count"], 1);
    EXPECT_EQ(list.body["keys"][0]["fingerprint"], kFingerprint);
}

TEST_F(SshKeysTest, ADuplicateNamesTheFingerprintLast) {
    ASSERT_EQ(add({{"public_key", kKey}}).status, 201);
    // The same key with another comment is still the same key.
    std::string line(kKey);
    HttpReply again = add(
        {{"public_key", line.substr(0, line.rfind(' ')) + " other-comment"}, {"name", "again"}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body.value("code", ""), "DUPLICATE_KEY");
    std::string message = again.body.value("error", "");
    EXPECT_TRUE(message.ends_with(std::string(" ") + kFingerprint)) << message;
    EXPECT_EQ(emulator.get(keysPath, key).body["count"], 1);
}

TEST_F(SshKeysTest, ARevokedKeyMayComeBack) {
    HttpReply added = add({{"public_key", kKey}});
    std::string revokePath = keysPath + "/" + added.body.value("id", "");
    EXPECT_EQ(emulator.del(revokePath, key).status, 204);
    HttpReply twice = emulator.del(revokePath, key);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.body.value("code", ""), "INVALID_STATE");

    HttpReply list = emulator.get(keysPath, key);
    ASSERT_EQ(list.body["count"], 1);
    EXPECT_TRUE(list.body["keys"][0]["revoked_at"].is_string());
    EXPECT_EQ(add({{"public_key", kKey}}).status, 201);
    EXPECT_EQ(emulator.get(keysPath, key).body["count"], 2);
}

TEST_F(SshKeysTest, RefusesWhatIsNotAPublicKey) {
    for (const json& body :
         {json{{"public_key", "ssh-ed25519 AAAA"}}, json{{"public_key", ""}},
          json{{"public_key", "ssh-ed25519 ===="}},
          json{{"public_key", "-----BEGIN OPENSSH PRIVATE KEY-----"}},
          json{{"public_key", std::string(kKey)}, {"name", std::string(101, 'n')}}}) {
        HttpReply reply = add(body);
        EXPECT_EQ(reply.status, 400) << body.dump();
        EXPECT_EQ(reply.body.value("code", ""), "VALIDATION_ERROR");
    }
    EXPECT_EQ(emulator.get(keysPath, key).body["count"], 0);
}

}  // namespace
}  // namespace orvex::emulator
