/*
 * Runs the client's account and API key calls against a scripted local server and checks both the
 * request that goes out and the value or error that comes back. The successful calls are rows of
 * one table handed to runOpCases; the other tests set up a ScriptedServer themselves, make a
 * client for its URL and then look at the errors or the recorded requests.
 */
#include <gtest/gtest.h>

#include "client_ops_testutil.hpp"

namespace orvex::client {
namespace {

using namespace opstest;

class ClientOpsAccount : public testsupport::LocalClientTest {};

TEST_F(ClientOpsAccount, EveryOperationSendsItsRequest) {
    // A row holds the call, the method, path and body it must send, the scripted reply, and last
    // the text the call must give. The flag after the path is true under /v1/me and false under
    // /v1/auth. A body of nullopt stands for a request without one. Each lambda picks a single
    // reply member, for ListKeys that of the second key, so the list has to be decoded in order.
    const OpCase cases[] = {
        {"GetMe", [](Client& c) { return pick(c.GetMe(), [](auto& r) { return r.Email; }); }, "GET",
         "/v1/me", true, std::nullopt, Reply::json(200, R"({"id":"u1","email":"a@b.c"})"), "a@b.c"},
        {"Signup",
         [](Client& c) { return pick(c.Signup("a@b.c", "pw"), [](auto& r) { return r.Message; }); },
         "POST", "/v1/auth/signup", false, R"({"email":"a@b.c","password":"pw"})",
         Reply::json(201, R"({"message":"check your mail"})"), "check your mail"},
        {"Verify",
         [](Client& c) {
             // The arguments go email first, but the body has code first because its keys are
             // sorted.
             return pick(c.Verify("a@b.c", "123456"), [](auto& r) { return r.APIKey; });
         },
         "POST", "/v1/auth/verify", false, R"({"code":"123456","email":"a@b.c"})",
         Reply::json(200, R"({"api_key":"ovx_new","api_key_id":"k9"})"), "ovx_new"},
        {"Login",
         [](Client& c) { return pick(c.Login("a@b.c", ""), [](auto& r) { return r.APIKeyID; }); },
         "POST", "/v1/auth/login", false, R"({"email":"a@b.c","password":""})",
         Reply::json(200, R"({"api_key":"ovx_l","api_key_id":"k8"})"), "k8"},
        {"PasswordReset",
         [](Client& c) {
             return pick(c.PasswordReset("a@b.c"), [](auto& r) { return r.Message; });
         },
         "POST", "/v1/auth/password-reset", false, R"({"email":"a@b.c"})",
         Reply::json(200, R"({"message":"sent"})"), "sent"},
        {"PasswordResetConfirm",
         [](Client& c) {
             return pick(c.PasswordResetConfirm("a@b.c", "42", "n<ew>"),
                         [](auto& r) { return r.Message; });
         },
         "POST", "/v1/auth/password-reset/confirm", false,
         R"({"code":"42","email":"a@b.c","new_password":"n\u003cew\u003e"})",
         Reply::json(200, R"({"message":"changed"})"), "changed"},
        {"ListKeys",
         [](Client& c) { return pick(c.ListKeys(), [](auto& r) { return r.Keys[1].KeyPrefix; }); },
         "GET", "/v1/me/keys", true, std::nullopt,
         Reply::json(200, R"({"keys":[{"id":"k1"},{"id":"k2","key_prefix":"ovx_ab"}]})"), "ovx_ab"},
        {"CreateKey",
         [](Client& c) { return pick(c.CreateKey(""), [](auto& r) { return r.Key; }); }, "POST",
         "/v1/me/keys", true, R"({"name":""})", Reply::json(201, R"({"id":"k3","key":"ovx_full"})"),
         "ovx_full"},
        {"RevokeKey", [](Client& c) { return done(c.RevokeKey("k1")); }, "DELETE", "/v1/me/keys/k1",
         true, std::nullopt, Reply{.status = 204}, ""},
    };
    runOpCases(cases);
}

// Three kinds of failure: an error status with a JSON body, a 200 whose keys member is an object
// and not a list, and a 204 with no body where Login needs one.
TEST_F(ClientOpsAccount, ServiceErrorsAndBadRepliesComeBackUnwrapped) {
    ScriptedServer server;
    server.on("GET", "/v1/me",
              Reply::json(401, R"({"error":"invalid API key","code":"UNAUTHORIZED"})"));
    server.on("GET", "/v1/me/keys", Reply::json(200, R"({"keys":{}})"));
    server.on("POST", "/v1/auth/login", Reply{.status = 204});
    Client client = New(server.url(), "bad");

    const auto me = client.GetMe();
    ASSERT_FALSE(me);
    // Must stop the test when null, as the next lines read through the pointer.
    ASSERT_NE(me.error().api(), nullptr);
    EXPECT_EQ(me.error().api()->StatusCode, 401);
    EXPECT_EQ(me.error().message(), "API error 401 (UNAUTHORIZED): invalid API key");

    EXPECT_EQ(messageOf(client.ListKeys()),
              R"(decode response: json: cannot unmarshal object into field "keys" of type list)");
    EXPECT_EQ(messageOf(client.Login("a", "b")), "decode response: unexpected end of JSON input");
}

// No replies are scripted and the results are dropped, since only the recorded targets matter. A
// slash becomes %2F, so the dots around it stay inside one segment, and ?, = and # are encoded so
// that they cannot start a query or a fragment.
TEST_F(ClientOpsAccount, IDsCannotStepOutOfTheirPathSegment) {
    ScriptedServer server;
    Client client = New(server.url(), "key-1");
    (void)client.RevokeKey("../../project/p1");
    (void)client.RevokeKey("k 1?x=y#z");
    const auto seen = server.requests();
    // An ASSERT, because both entries are indexed below.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/v1/me/keys/..%2F..%2Fproject%2Fp1");
    EXPECT_EQ(seen[1].target, "/v1/me/keys/k%201%3Fx%3Dy%23z");
}

}  // namespace
}  // namespace orvex::client
