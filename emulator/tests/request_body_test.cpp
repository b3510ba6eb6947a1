#include <gtest/gtest.h>

#include "request_body.hpp"
#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

void expectRefused(const RequestBody& body, const std::string& message) {
    ASSERT_TRUE(body.fault().has_value()) << "expected: " << message;
    EXPECT_EQ(body.fault()->status, 400);
    EXPECT_EQ(body.fault()->body, (json{{"error", message}, {"code", "VALIDATION_ERROR"}}));
}

TEST(RequestBody, RefusesWhatIsNotOneJsonObject) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c :
         {Case{"", "request body is required"}, Case{" \r\n\t", "request body is required"},
          Case{"{", "request body is not valid JSON"},
          Case{"{\"email\": \"a@b\",}", "request body is not valid JSON"},
          Case{"{} {}", "request body is not valid JSON"},
          Case{"\"\xff\"", "request body is not valid JSON"},
          Case{"null", "request body must be a JSON object"},
          Case{"[]", "request body must be a JSON object"},
          Case{"\"text\"", "request body must be a JSON object"},
          Case{"42", "request body must be a JSON object"}}) {
        RequestBody body(c.text);
        expectRefused(body, c.message);
        // Reads after the fault keep the first fault and give nothing.
        EXPECT_EQ(body.text("email"), "");
        EXPECT_FALSE(body.optionalInteger("count").has_value());
        expectRefused(body, c.message);
    }
}

TEST(RequestBody, TakesAnEmptyBodyOrNullAsAnEmptyObjectWhereAllowed) {
    for (const char* text : {"", "  ", "null", " null\n"}) {
        RequestBody body(text, true);
        EXPECT_FALSE(body.fault().has_value()) << text;
        EXPECT_FALSE(body.optionalText("tier").has_value());
        EXPECT_FALSE(body.fault().has_value());
    }
    expectRefused(RequestBody("[]", true), "request body must be a JSON object");
}

TEST(RequestBody, ReadsMembersOfTheRightType) {
    RequestBody body(R"({"name": "web", "count": 3, "big": 9223372036854775807, "neg": -2,
                       "parallel": true, "none": null})");
    EXPECT_EQ(body.text("name"), "web");
    EXPECT_EQ(body.optionalText("name"), "web");
    EXPECT_EQ(body.optionalInteger("count"), 3);
    EXPECT_EQ(body.optionalInteger("big"), INT64_MAX);
    EXPECT_EQ(body.optionalInteger("neg"), -2);
    EXPECT_EQ(body.optionalBool("parallel"), true);
    EXPECT_FALSE(body.optionalText("none").has_value());
    EXPECT_FALSE(body.optionalInteger("absent").has_value());
    EXPECT_FALSE(body.fault().has_value());
}

TEST(RequestBody, RefusesMembersOfTheWrongTypeOrMissing) {
    struct Case {
        const char* text;
        std::function<void(RequestBody&)> read;
        const char* message;
    };
    auto text = [](const char* key) { return [key](RequestBody& b) { b.text(key); }; };
    auto integer = [](const char* key) {
        return [key](RequestBody& b) { b.optionalInteger(key); };
    };
    auto boolean = [](const char* key) { return [key](RequestBody& b) { b.optionalBool(key); }; };
    for (const Case& c : {
             Case{R"({})", text("email"), "email is required"},
             Case{R"({"email": null})", text("email"), "email is required"},
             Case{R"({"email": 5})", text("email"), "email must be a string"},
             Case{R"({"email": ["a"]})", text("email"), "email must be a string"},
             Case{R"({"email": {"a": 1}})", text("email"), "email must be a string"},
             Case{R"({"count": "3"})", integer("count"), "count must be an integer"},
             Case{R"({"count": 2.5})", integer("count"), "count must be an integer"},
             Case{R"({"count": 3.0})", integer("count"), "count must be an integer"},
             Case{R"({"count": true})", integer("count"), "count must be an integer"},
             Case{R"({"count": 9223372036854775808})", integer("count"), "count is out of range"},
             Case{R"({"count": 18446744073709551615})", integer("count"), "count is out of range"},
             Case{R"({"parallel": "true"})", boolean("parallel"), "parallel must be a boolean"},
             Case{R"({"parallel": 1})", boolean("parallel"), "parallel must be a boolean"},
         }) {
        RequestBody body(c.text);
        c.read(body);
        expectRefused(body, c.message);
    }
}

TEST(RequestBody, KeepsTheFirstFaultInReadingOrder) {
    RequestBody body(R"({"email": 1, "password": 2})");
    body.text("email");
    body.text("password");
    body.text("code");
    expectRefused(body, "email must be a string");
}

// The same checks as the service answers them over HTTP, with the service's error body.
TEST(RequestBodyOverHttp, AnswersFaultyBodiesWithValidationErrors) {
    RunningEmulator emulator;
    std::string key = emulator.newAccount("bodies@example.com");
    std::string project = emulator.firstProjectId(key);
    struct Case {
        std::string path;
        std::string text;
        std::string message;
    };
    for (const Case& c : {
             Case{"/v1/auth/signup", "{not json", "request body is not valid JSON"},
             Case{"/v1/auth/signup", "", "request body is required"},
             Case{"/v1/auth/signup", R"(["a@b.c"])", "request body must be a JSON object"},
             Case{"/v1/auth/signup", R"({"email": "a@b.c"})", "password is required"},
             Case{"/v1/auth/login", R"({"email": 7, "password": "x"})", "email must be a string"},
             Case{"/v1/me/project", R"({"name": "p", "quota_max_vms": "5"})",
                  "quota_max_vms must be an integer"},
             Case{"/v1/me/project/" + project + "/spawn", R"({"tier": 2})",
                  "tier must be a string"},
             Case{"/v1/me/project/" + project + "/spawn-batch",
                  R"({"count": 2, "swarm_name": "s", "flavor_id": false})",
                  "flavor_id must be a string"},
             Case{"/v1/me/project/" + project + "/spawn-batch",
                  R"({"count": 1.5, "swarm_name": "s"})", "count must be an integer"},
             Case{"/v1/projects/" + project + "/keys",
                  R"({"public_key": "ssh-ed25519 AAAA", "name": 1})", "name must be a string"},
         }) {
        HttpReply reply = emulator.postText(c.path, c.text, key);
        EXPECT_EQ(reply.status, 400) << c.path << " " << c.text;
        EXPECT_EQ(reply.body, (json{{"error", c.message}, {"code", "VALIDATION_ERROR"}}))
            << c.path << " " << reply.text;
    }
}

TEST(RequestBodyOverHttp, RefusesABodyOverOneMebibyte) {
    RunningEmulator emulator;
    std::string padding((1 << 20) + 1 - std::string(R"({"email":"a@b.c","password":""})").size(),
                        'x');
    std::string text = R"({"email":"a@b.c","password":")" + padding + R"("})";
    ASSERT_EQ(text.size(), (1u << 20) + 1);
    HttpReply reply = emulator.postText("/v1/auth/signup", text);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body,
              (json{{"error", "request body is larger than 1 MiB"}, {"code", "VALIDATION_ERROR"}}));
    // Exactly 1 MiB still reaches the handler, which then judges the password itself.
    text.erase(text.size() - 3, 1);
    reply = emulator.postText("/v1/auth/signup", text);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body.value("error", ""), "password is too long");
}

TEST(RequestBodyOverHttp, AnswersUnknownPathsWithNotFound) {
    RunningEmulator emulator;
    HttpReply reply = emulator.get("/v1/nothing-here");
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body,
              (json{{"error", "no such endpoint: GET /v1/nothing-here"}, {"code", "NOT_FOUND"}}));
}

}  // namespace
}  // namespace orvex::emulator
