/*
 * Runs the account commands' execute functions in process and checks the returned result, the text
 * in the bed's output stream and the files in a temporary directory. A test fills in the bed's
 * configuration and config file path, then passes bed.services() to the function. StubService
 * answers the expected requests and records them, so the key that was sent can be read back. The
 * last test uses ScriptedServer instead, whose replies drop the connection or return a 500, to go
 * through the failures of many commands in one table.
 */
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/auth.hpp"
#include "commands/keys.hpp"
#include "commands/login.hpp"
#include "commands/logout.hpp"
#include "commands/projects.hpp"
#include "config_testutil.hpp"
#include "support/client_test_env.hpp"
#include "support/command_bed.hpp"
#include "support/scripted_server.hpp"
#include "support/stub_service.hpp"

// The execute functions of the account commands, called directly. The end-to-end cases
// cover their output; these cover what is awkward to reach from the command line.
namespace orvex::commands {
namespace {

using config::testutil::readFile;
using config::testutil::TempDir;
using config::testutil::writeFile;
using testsupport::CommandBed;
using testsupport::messageOf;
using testsupport::Reply;
using testsupport::ScriptedServer;
using testsupport::StubService;

// Both secrets contain "s3cret", the fragment that the last test searches for in errors and
// output. A replacement without it would let a leak go unnoticed there.
const std::string kPassword = "pw-s3cret-Zq";
const std::string kKey = "key-s3cret-Zq";

TEST(GetEmailFromFlagOrArg, FlagThenFirstArgumentThenNothing) {
    const struct {
        std::string flag;
        std::vector<std::string> args;
        std::string want;
    } cases[] = {
        {"flag@b.test", {"pos@b.test"}, "flag@b.test"},
        {"", {"pos@b.test", "second@b.test"}, "pos@b.test"},
        {" ", {"pos@b.test"}, " "},  // a blank flag is still a value; emptiness is tested later
        {"", {" pos@b.test "}, " pos@b.test "},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getEmailFromFlagOrArg(c.flag, c.args), c.want) << c.flag;
    }
}

TEST(APIKeyLogin, UnauthorizedIsInvalidKeyWhateverTheServiceSays) {
    // One body repeats the key in its error text and the other is empty. Both must end in the same
    // fixed message, which shows that the text of a 401 body is not passed on.
    const std::string bodies[] = {
        R"({"error":"no such key )" + kKey + R"(","code":"UNAUTHORIZED"})", ""};
    for (const std::string& body : bodies) {
        StubService stub;
        stub.expect("GET", "/v1/me").reply(401, body);
        TempDir dir;
        CommandBed bed(stub);
        bed.config.ServerURL = StubService::kURL;
        bed.configFile = dir.path("c.yaml");
        auto r = executeAPIKeyLogin(bed.services(), kKey);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), "invalid API key");
        EXPECT_EQ(bed.out.str(), "");
        EXPECT_TRUE(dir.list().empty()) << "nothing saved";
    }
}

TEST(APIKeyLogin, OtherStatusesAreLoginFailedWithTheServiceError) {
    StubService stub;
    // Unlike a 401, a 403 keeps the service's words: status, code and error text are joined behind
    // "login failed: ".
    stub.expect("GET", "/v1/me").reply(403, R"({"error":"account suspended","code":"SUSPENDED"})");
    TempDir dir;
    CommandBed bed(stub);
    bed.config.ServerURL = StubService::kURL;
    bed.configFile = dir.path("c.yaml");
    auto r = executeAPIKeyLogin(bed.services(), kKey);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "login failed: API error 403 (SUSPENDED): account suspended");
    // Asserted rather than expected, because the next check dereferences the pointer.
    ASSERT_NE(r.error().api(), nullptr) << "the service error stays recognisable";
    EXPECT_EQ(r.error().api()->StatusCode, 403);
}

TEST(Verify, SaveFailureComesAfterTheServiceAcceptedTheCode) {
    StubService stub;
    stub.expect("POST", "/v1/auth/verify").reply(200, R"({"api_key":")" + kKey + R"("})");
    TempDir dir;
    // A regular file stands where the config path needs a directory, so creating that directory
    // fails whatever permissions the test runs with.
    writeFile(dir.path("file"), "not a directory");
    CommandBed bed(stub);
    bed.config.ServerURL = StubService::kURL;
    bed.configFile = dir.path("file/c.yaml");
    auto r = executeVerify(bed.services(), "a@b.test", "123456");
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message().starts_with("save config: create config dir: "))
        << r.error().message();
    // The recorded request shows that the code had already been sent when the save failed, and the
    // empty output that no success was announced.
    EXPECT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(bed.out.str(), "");
}

// The key tried is the one given, not the stored one; a success replaces the whole file.
TEST(APIKeyLogin, TriesTheGivenKeyAndStoresItAlone) {
    StubService stub;
    stub.expect("GET", "/v1/me").reply(200, R"({"id":"u-1","email":"a@b.test"})");
    TempDir dir;
    CommandBed bed(stub);
    // The stored record holds another key and an SSH identity. Comparing the whole file below, not
    // single fields, is what proves that both are gone while the server URL is kept.
    bed.config = {.ServerURL = StubService::kURL, .APIKey = "stored-key", .SSHIdentity = "/id"};
    bed.configFile = dir.path("c.yaml");
    ASSERT_EQ(messageOf(executeAPIKeyLogin(bed.services(), kKey)), "");
    ASSERT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(stub.requests()[0].apiKey, kKey);
    EXPECT_EQ(readFile(bed.configFile),
              "server_url: " + std::string(StubService::kURL) + "\napi_key: " + kKey + "\n");
    EXPECT_EQ(bed.out.str(), "Logged in as a@b.test\nConfig saved to " + bed.configFile + "\n");
}

// Signing up, verifying, logging in with a password and resetting it go to the service
// without the key a configuration may hold.
TEST(AccountRequests, NeverCarryTheStoredKey) {
    // The functions take different arguments, so each case wraps its call in a lambda that needs
    // nothing but the services, and one loop can run them all.
    const struct {
        std::string target;
        std::string reply;
        std::function<Result<>(const Services&)> run;
    } cases[] = {
        {"/v1/auth/signup", R"({"message":"sent"})",
         [](const Services& s) { return executeSignup(s, "a@b.test", kPassword); }},
        {"/v1/auth/verify", R"({"api_key":"new-key"})",
         [](const Services& s) { return executeVerify(s, "a@b.test", "123456"); }},
        {"/v1/auth/login", R"({"api_key":"new-key"})",
         [](const Services& s) { return executeEmailPasswordLogin(s, "a@b.test", kPassword); }},
        {"/v1/auth/password-reset", R"({"message":"sent"})",
         [](const Services& s) { return executePasswordReset(s, "a@b.test"); }},
        {"/v1/auth/password-reset/confirm", R"({"message":"done"})",
         [](const Services& s) {
             return executePasswordResetConfirm(
                 s, {.email = "a@b.test", .code = "1", .newPassword = kPassword});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        StubService stub;
        stub.expect("POST", c.target).reply(200, c.reply);
        TempDir dir;
        CommandBed bed(stub);
        // A key has to be stored for the check to mean anything: with none configured, an empty
        // apiKey in the request would prove nothing.
        bed.config = {.ServerURL = StubService::kURL, .APIKey = "stored-key"};
        bed.configFile = dir.path("c.yaml");
        ASSERT_EQ(messageOf(c.run(bed.services())), "");
        ASSERT_EQ(stub.requests().size(), 1u);
        EXPECT_EQ(stub.requests()[0].apiKey, "");
    }
}

TEST(Logout, UnreadableFileIsALoadError) {
    TempDir dir;
    CommandBed bed;
    bed.configFile = dir.path();  // a directory where the file should be
    auto r = executeLogout(bed.services());
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message().starts_with("load config: read config: "))
        << r.error().message();
    EXPECT_EQ(bed.out.str(), "");
}

TEST(Logout, ClearsTheKeyAndNothingElse) {
    TempDir dir;
    const std::string path = dir.path("c.yaml");
    writeFile(path, "server_url: http://file.test\napi_key: " + kKey + "\nssh_identity: /id\n");
    CommandBed bed;
    bed.configFile = path;
    ASSERT_TRUE(executeLogout(bed.services()).has_value());
    // The api_key line stays, with an empty quoted value, and the fields around it keep their
    // order and content.
    EXPECT_EQ(readFile(path), "server_url: http://file.test\napi_key: \"\"\nssh_identity: /id\n");
    EXPECT_EQ(bed.out.str(), "Logged out successfully\nCredentials removed from " + path + "\n");
}

// Every way an account command can fail, with a secret in its input: neither the error
// nor the output may show it.
TEST(AccountErrors, NeverShowTheSecretsTheyWereGiven) {
    // A closed connection leaves no service error to quote, so those rows check only the leading
    // context. The 500 reply has a known text, which its row includes.
    ScriptedServer server;
    for (const char* target :
         {"/v1/auth/signup", "/v1/auth/login", "/v1/auth/verify", "/v1/auth/password-reset/confirm",
          "/v1/me/keys", "/v1/me/project"}) {
        server.on("POST", target, Reply::closed());
    }
    for (const char* target : {"/v1/me", "/v1/me/keys", "/v1/me/projects"}) {
        server.on("GET", target, Reply::closed());
    }
    server.on("DELETE", "/v1/me/keys/k-1", Reply::text(500, "internal error"));
    server.on("DELETE", "/v1/me/project/p-1", Reply::closed());
    TempDir dir;
    using Run = std::function<Result<>(const Services&)>;
    // The message must start with context. "signup blank" and "confirm short" lack their command's
    // usual prefix, because they are refused over the input itself and not over a failed request.
    const struct {
        std::string name;
        Run run;
        std::string context;
    } cases[] = {
        {"signup", [](const Services& s) { return executeSignup(s, "a@b.test", kPassword); },
         "signup: "},
        {"signup blank", [](const Services& s) { return executeSignup(s, " ", kPassword); },
         "email is required"},
        {"login",
         [](const Services& s) { return executeEmailPasswordLogin(s, "a@b.test", kPassword); },
         "login: "},
        {"key login", [](const Services& s) { return executeAPIKeyLogin(s, kKey); },
         "login failed: "},
        {"verify", [](const Services& s) { return executeVerify(s, "a@b.test", "1"); }, "verify: "},
        {"confirm",
         [](const Services& s) {
             return executePasswordResetConfirm(
                 s, {.email = "a@b.test", .code = "1", .newPassword = kPassword});
         },
         "password reset confirm: "},
        {"confirm short",
         [](const Services& s) {
             // The rejected password is the searched fragment itself, so a message that quotes the
             // refused value is caught.
             return executePasswordResetConfirm(
                 s, {.email = "a@b.test", .code = "1", .newPassword = "s3cret"});
         },
         "password must be"},
        {"keys list", [](const Services& s) { return executeKeysList(s, false); }, "list keys: "},
        {"keys create", [](const Services& s) { return executeKeysCreate(s, "ci", false); },
         "create key: "},
        {"keys revoke", [](const Services& s) { return executeKeysRevoke(s, "k-1"); },
         "revoke key: API error 500: internal error"},
        {"projects list", [](const Services& s) { return executeProjectsList(s, false); },
         "list projects: "},
        {"projects create",
         [](const Services& s) { return executeProjectsCreate(s, "web", 0, false); },
         "create project: "},
        {"project delete", [](const Services& s) { return executeProjectsDelete(s, "p-1"); },
         "delete project: "},
    };
    for (const auto& c : cases) {
        CommandBed bed;
        // Commands such as "keys list" take no secret argument; the stored key gives them one that
        // could leak.
        bed.config = {.ServerURL = server.url(), .APIKey = kKey};
        bed.configFile = dir.path("c.yaml");
        auto r = c.run(bed.services());
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_TRUE(r.error().message().starts_with(c.context))
            << c.name << ": " << r.error().message();
        // Searching for the shared fragment rather than the whole value also catches a shortened
        // secret that still contains it.
        EXPECT_EQ(r.error().message().find("s3cret"), std::string::npos)
            << c.name << ": " << r.error().message();
        EXPECT_EQ(bed.out.str(), "") << c.name << ": nothing is printed before a failure";
    }
    // The directory is shared by all the cases, so this one check after the loop covers the logins
    // and the verification together.
    EXPECT_TRUE(dir.list().empty()) << "no failed login saved anything";
}

}  // namespace
}  // namespace orvex::commands
