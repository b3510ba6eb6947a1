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
#include "support/scripted_server.hpp"

// The execute functions of the account commands, called directly. The end-to-end cases
// cover their output; these cover what is awkward to reach from the command line.
namespace orvex::commands {
namespace {

using config::testutil::readFile;
using config::testutil::TempDir;
using config::testutil::writeFile;
using testsupport::Reply;
using testsupport::ScriptedServer;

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
    const std::string bodies[] = {
        R"({"error":"no such key )" + kKey + R"(","code":"UNAUTHORIZED"})", ""};
    for (const std::string& body : bodies) {
        ScriptedServer server;
        server.on("GET", "/v1/me", Reply::json(401, body));
        TempDir dir;
        std::ostringstream out;
        auto r = executeAPIKeyLogin(server.url(), kKey, dir.path("c.yaml"), out);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), "invalid API key");
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(dir.list().empty()) << "nothing saved";
    }
}

TEST(APIKeyLogin, OtherStatusesAreLoginFailedWithTheServiceError) {
    ScriptedServer server;
    server.on("GET", "/v1/me",
              Reply::json(403, R"({"error":"account suspended","code":"SUSPENDED"})"));
    TempDir dir;
    std::ostringstream out;
    auto r = executeAPIKeyLogin(server.url(), kKey, dir.path("c.yaml"), out);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "login failed: API error 403 (SUSPENDED): account suspended");
    ASSERT_NE(r.error().api(), nullptr) << "the service error stays recognisable";
    EXPECT_EQ(r.error().api()->StatusCode, 403);
}

TEST(Verify, SaveFailureComesAfterTheServiceAcceptedTheCode) {
    ScriptedServer server;
    server.on("POST", "/v1/auth/verify", Reply::json(200, R"({"api_key":")" + kKey + R"("})"));
    TempDir dir;
    writeFile(dir.path("file"), "not a directory");
    std::ostringstream out;
    auto r = executeVerify(server.url(), "a@b.test", "123456", dir.path("file/c.yaml"), out);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message().starts_with("save config: create config dir: "))
        << r.error().message();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(out.str(), "");
}

TEST(Logout, UnreadableFileIsALoadError) {
    TempDir dir;
    std::ostringstream out;
    auto r = executeLogout(dir.path(), out);  // a directory where the file should be
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message().starts_with("load config: read config: "))
        << r.error().message();
    EXPECT_EQ(out.str(), "");
}

TEST(Logout, ClearsTheKeyAndNothingElse) {
    TempDir dir;
    const std::string path = dir.path("c.yaml");
    writeFile(path, "server_url: http://file.test\napi_key: " + kKey + "\nssh_identity: /id\n");
    std::ostringstream out;
    ASSERT_TRUE(executeLogout(path, out).has_value());
    EXPECT_EQ(readFile(path), "server_url: http://file.test\napi_key: \"\"\nssh_identity: /id\n");
    EXPECT_EQ(out.str(), "Logged out successfully\nCredentials removed from " + path + "\n");
}

// Every way an account command can fail, with a secret in its input: neither the error
// nor the output may show it.
TEST(AccountErrors, NeverShowTheSecretsTheyWereGiven) {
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
    const std::string url = server.url();
    const std::string save = dir.path("c.yaml");
    using Run = std::function<Result<>(std::ostream&)>;
    const struct {
        std::string name;
        Run run;
        std::string context;
    } cases[] = {
        {"signup", [&](std::ostream& o) { return executeSignup(url, "a@b.test", kPassword, o); },
         "signup: "},
        {"signup blank", [&](std::ostream& o) { return executeSignup(url, " ", kPassword, o); },
         "email is required"},
        {"login",
         [&](std::ostream& o) {
             return executeEmailPasswordLogin(url, "a@b.test", kPassword, save, o);
         },
         "login: "},
        {"key login", [&](std::ostream& o) { return executeAPIKeyLogin(url, kKey, save, o); },
         "login failed: "},
        {"verify", [&](std::ostream& o) { return executeVerify(url, "a@b.test", "1", save, o); },
         "verify: "},
        {"confirm",
         [&](std::ostream& o) {
             return executePasswordResetConfirm(url, "a@b.test", "1", kPassword, o);
         },
         "password reset confirm: "},
        {"confirm short",
         [&](std::ostream& o) {
             return executePasswordResetConfirm(url, "a@b.test", "1", "s3cret", o);
         },
         "password must be"},
        {"keys list", [&](std::ostream& o) { return executeKeysList(url, kKey, o); },
         "list keys: "},
        {"keys create", [&](std::ostream& o) { return executeKeysCreate(url, kKey, "ci", o); },
         "create key: "},
        {"keys revoke", [&](std::ostream& o) { return executeKeysRevoke(url, kKey, "k-1", o); },
         "revoke key: API error 500: internal error"},
        {"projects list", [&](std::ostream& o) { return executeProjectsList(url, kKey, o); },
         "list projects: "},
        {"projects create",
         [&](std::ostream& o) { return executeProjectsCreate(url, kKey, "web", 0, o); },
         "create project: "},
        {"project delete",
         [&](std::ostream& o) { return executeProjectsDelete(url, kKey, "p-1", o); },
         "delete project: "},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        auto r = c.run(out);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_TRUE(r.error().message().starts_with(c.context))
            << c.name << ": " << r.error().message();
        EXPECT_EQ(r.error().message().find("s3cret"), std::string::npos)
            << c.name << ": " << r.error().message();
        EXPECT_EQ(out.str(), "") << c.name << ": nothing is printed before a failure";
    }
    EXPECT_TRUE(dir.list().empty()) << "no failed login saved anything";
}

}  // namespace
}  // namespace orvex::commands
