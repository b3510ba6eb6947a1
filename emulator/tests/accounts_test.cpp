/*
 * Drives the account side of the HTTP API from request to reply: API keys, signup, login, e-mail
 * verification and password reset. Each test starts its own RunningEmulator and registers the
 * accounts it needs there, through newAccount or, where the unverified state matters, a plain
 * signup request. Requests carry the key under test, and the checks compare the status and JSON
 * body of the HttpReply. Codes meant for e-mail are read back with lastCode, which lets a test go
 * through a whole flow.
 */
#include <gtest/gtest.h>

#include <regex>

#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

// Compared as a whole body, so each kind of bad key has to get this same answer, with no extra
// field.
const json kUnauthorized = {{"error", "missing or invalid API key"}, {"code", "UNAUTHORIZED"}};

TEST(ApiKeys, RefuseRequestsWithoutAKnownKey) {
    RunningEmulator emulator;
    std::string key = emulator.newAccount("keys@example.com");
    std::string wrong = key;
    // Changes only the last digit, and always to a different one: a key ending in 0 gets 1, any
    // other ending gets 0.
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    // In order: no key, one wrong digit, the 12 characters that a key listing shows, one digit too
    // many, and the bare tag. A lookup that matched by prefix would let some of these through.
    for (const std::string& bad :
         {std::string(), wrong, key.substr(0, 12), key + "0", std::string("orx_")}) {
        for (const char* path : {"/v1/me", "/v1/me/vms", "/v1/me/balance", "/v1/me/usage"}) {
            HttpReply reply = emulator.get(path, bad);
            EXPECT_EQ(reply.status, 401) << path << " with '" << bad << "'";
            EXPECT_EQ(reply.body, kUnauthorized) << path;
        }
    }
    EXPECT_EQ(emulator.get("/v1/me", key).status, 200);
}

TEST(ApiKeys, HaveTheirFormatAndAreListedByPrefixOnly) {
    RunningEmulator emulator;
    std::string key = emulator.newAccount("format@example.com");
    EXPECT_TRUE(std::regex_match(key, std::regex("orx_[0-9a-f]{48}"))) << key;

    HttpReply created = emulator.post("/v1/me/keys", {{"name", "ci"}}, key);
    ASSERT_EQ(created.status, 201) << created.text;
    std::string second = created.body.value("key", "");
    EXPECT_TRUE(std::regex_match(second, std::regex("orx_[0-9a-f]{48}"))) << second;

    HttpReply list = emulator.get("/v1/me/keys", key);
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.body["count"], 2);
    for (const auto& k : list.body["keys"]) {
        std::string prefix = k.value("key_prefix", "");
        // The 12 characters are the orx_ tag and 8 hex digits, which leaves 40 digits of each key
        // that the listing must not show.
        EXPECT_EQ(prefix.size(), 12u);
        EXPECT_TRUE(key.starts_with(prefix) || second.starts_with(prefix)) << prefix;
        // Searches the raw reply text, so the rest of a key would be found in whatever field it
        // turned up.
        EXPECT_EQ(list.text.find(key.substr(12)), std::string::npos);
        EXPECT_EQ(list.text.find(second.substr(12)), std::string::npos);
    }
}

TEST(ApiKeys, StopWorkingOnceRevoked) {
    RunningEmulator emulator;
    std::string key = emulator.newAccount("revoke@example.com");
    HttpReply created = emulator.post("/v1/me/keys", {{"name", "short-lived"}}, key);
    ASSERT_EQ(created.status, 201);
    std::string other = created.body.value("key", "");
    // Proves that the second key worked before its revocation; otherwise the 401 below could come
    // from a key that was never valid.
    ASSERT_EQ(emulator.get("/v1/me", other).status, 200);

    // Keys are deleted by id, not by the secret, and one key of an account may revoke another.
    EXPECT_EQ(emulator.del("/v1/me/keys/" + created.body.value("id", ""), key).status, 204);
    HttpReply after = emulator.get("/v1/me", other);
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(after.body, kUnauthorized);
    EXPECT_EQ(emulator.get("/v1/me", key).status, 200);
}

TEST(ApiKeys, BelongToOneAccount) {
    RunningEmulator emulator;
    std::string alice = emulator.newAccount("alice@example.com");
    std::string bob = emulator.newAccount("bob@example.com");
    HttpReply aliceKeys = emulator.get("/v1/me/keys", alice);
    std::string aliceKeyId = aliceKeys.body["keys"][0].value("id", "");
    // Bob's key is valid but the id belongs to Alice. The answer is 404 rather than 403, so it
    // does not confirm that such a key exists.
    HttpReply revoke = emulator.del("/v1/me/keys/" + aliceKeyId, bob);
    EXPECT_EQ(revoke.status, 404);
    EXPECT_EQ(revoke.body.value("code", ""), "NOT_FOUND");
    EXPECT_EQ(emulator.get("/v1/me", alice).status, 200);
    EXPECT_EQ(emulator.get("/v1/me", bob).body.value("email", ""), "bob@example.com");
}

TEST(Accounts, StartVerifiedWithADefaultProjectAndACredit) {
    RunningEmulator emulator;
    std::string key = emulator.newAccount("Mixed.Case@Example.com");
    EXPECT_EQ(emulator.get("/v1/me", key).body.value("email", ""), "mixed.case@example.com");
    HttpReply projects = emulator.get("/v1/me/projects", key);
    ASSERT_EQ(projects.body["count"], 1);
    EXPECT_EQ(projects.body["projects"][0]["name"], "default");
    EXPECT_EQ(projects.body["projects"][0]["quota_max_vms"], 10);
    // A unique local IPv6 network: fd and two digits, three more groups, then ::/64, as in
    // fd12:3456:789a:0001::/64.
    EXPECT_TRUE(std::regex_match(projects.body["projects"][0].value("ipv6_address", ""),
                                 std::regex("fd[0-9a-f]{2}(:[0-9a-f]{4}){3}::/64")));
    EXPECT_DOUBLE_EQ(emulator.get("/v1/me/balance", key).body.value("balance", 0.0), 100.0);
}

TEST(Accounts, SignupAnswersEachCaseWithItsCode) {
    RunningEmulator emulator;
    std::string key = emulator.newAccount("taken@example.com");
    struct Case {
        json body;
        int status;
        const char* code;
    };
    for (const Case& c :
         {Case{
              {{"email", "taken@example.com"}, {"password", "long enough"}}, 409, "ALREADY_EXISTS"},
          Case{
              {{"email", "TAKEN@example.com"}, {"password", "long enough"}}, 409, "ALREADY_EXISTS"},
          Case{{{"email", "new@example.com"}, {"password", "short"}}, 400, "VALIDATION_ERROR"},
          Case{{{"email", "not-an-address"}, {"password", "long enough"}}, 400, "VALIDATION_ERROR"},
          Case{
              {{"email", "a b@example.com"}, {"password", "long enough"}}, 400, "VALIDATION_ERROR"},
          Case{{{"email", "new@example.com"}, {"password", "12345678"}}, 201, nullptr}}) {
        HttpReply reply = emulator.post("/v1/auth/signup", c.body);
        EXPECT_EQ(reply.status, c.status) << c.body.dump() << " " << reply.text;
        // A null code marks the case that succeeds; it must not reach the comparison, which would
        // read it as a string.
        if (c.code != nullptr) {
            EXPECT_EQ(reply.body.value("code", ""), c.code) << c.body.dump();
        }
    }
}

TEST(Accounts, LoginChecksPasswordAndVerification) {
    RunningEmulator emulator;
    emulator.newAccount("login@example.com", "right password");
    // Signed up but never verified, unlike the account from newAccount, so the 403 case below has
    // an account to hit.
    ASSERT_EQ(emulator
                  .post("/v1/auth/signup",
                        {{"email", "pending@example.com"}, {"password", "right password"}})
                  .status,
              201);
    struct Case {
        const char* email;
        const char* password;
        int status;
        const char* code;
    };
    // An unknown address gets the same status and code as a wrong password. The unverified state
    // is told only to a caller with the right password: the last case answers 401, not 403.
    for (const Case& c : {Case{"login@example.com", "wrong password", 401, "UNAUTHORIZED"},
                          Case{"nobody@example.com", "right password", 401, "UNAUTHORIZED"},
                          Case{"pending@example.com", "right password", 403, "EMAIL_NOT_VERIFIED"},
                          Case{"pending@example.com", "wrong password", 401, "UNAUTHORIZED"}}) {
        HttpReply reply =
            emulator.post("/v1/auth/login", {{"email", c.email}, {"password", c.password}});
        EXPECT_EQ(reply.status, c.status) << c.email << " " << c.password;
        EXPECT_EQ(reply.body.value("code", ""), c.code) << c.email;
        EXPECT_FALSE(reply.body.value("error", "").empty());
    }
    HttpReply good = emulator.post(
        "/v1/auth/login", {{"email", "LOGIN@example.com"}, {"password", "right password"}});
    ASSERT_EQ(good.status, 200) << good.text;
    EXPECT_EQ(emulator.get("/v1/me", good.body.value("api_key", "")).status, 200);
}

TEST(Accounts, VerificationCodesWorkOnceOnly) {
    RunningEmulator emulator;
    ASSERT_EQ(
        emulator
            .post("/v1/auth/signup", {{"email", "once@example.com"}, {"password", "long enough"}})
            .status,
        201);
    std::string code = emulator.lastCode("verification", "once@example.com");
    ASSERT_EQ(code.size(), 6u);
    // Picks a code that differs from the real one even if the real one happens to be 000000.
    std::string wrong = code == "000000" ? "000001" : "000000";
    HttpReply bad =
        emulator.post("/v1/auth/verify", {{"email", "once@example.com"}, {"code", wrong}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body.value("code", ""), "VALIDATION_ERROR");
    // The wrong try above must not use up the code; the right one still works once, and its
    // repetition below gets 400.
    EXPECT_EQ(
        emulator.post("/v1/auth/verify", {{"email", "once@example.com"}, {"code", code}}).status,
        200);
    EXPECT_EQ(
        emulator.post("/v1/auth/verify", {{"email", "once@example.com"}, {"code", code}}).status,
        400);
}

TEST(Accounts, PasswordResetReplacesThePasswordAndRevealsNoAddresses) {
    RunningEmulator emulator;
    emulator.newAccount("reset@example.com", "old password");
    HttpReply known = emulator.post("/v1/auth/password-reset", {{"email", "reset@example.com"}});
    HttpReply unknown = emulator.post("/v1/auth/password-reset", {{"email", "ghost@example.com"}});
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(unknown.status, 200);
    // Both requests were answered with 200, so the difference shows only here: no code was issued
    // for the address without an account.
    EXPECT_EQ(emulator.lastCode("password reset", "ghost@example.com"), "");
    std::string code = emulator.lastCode("password reset", "reset@example.com");
    ASSERT_EQ(code.size(), 6u);

    json confirm = {
        {"email", "reset@example.com"}, {"code", code}, {"new_password", "new password"}};
    // Carries the right code with a password that is too short. It has to go before the valid
    // request, to show that a refused password does not spend the code.
    json tooShort = confirm;
    tooShort["new_password"] = "short";
    EXPECT_EQ(emulator.post("/v1/auth/password-reset/confirm", tooShort).status, 400);
    EXPECT_EQ(emulator.post("/v1/auth/password-reset/confirm", confirm).status, 200);
    EXPECT_EQ(emulator.post("/v1/auth/password-reset/confirm", confirm).status, 400);  // used once
    EXPECT_EQ(
        emulator
            .post("/v1/auth/login", {{"email", "reset@example.com"}, {"password", "old password"}})
            .status,
        401);
    EXPECT_EQ(
        emulator
            .post("/v1/auth/login", {{"email", "reset@example.com"}, {"password", "new password"}})
            .status,
        200);
}

}  // namespace
}  // namespace orvex::emulator
