#include <gtest/gtest.h>

#include "emulator_process.hpp"
#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

constexpr std::int64_t kNoonMarch10 = 1773144000;  // 2026-03-10T12:00:00Z
constexpr const char* kEmail = "victim@example.com";
constexpr const char* kRight = "victim password";
constexpr std::int64_t kLock = 15 * 60;

ServiceSettings settings(FakeClock& clock, const std::string& statePath = "") {
    ServiceSettings s;
    s.clock = [&clock] { return clock.now(); };
    s.statePath = statePath;
    return s;
}

HttpReply login(RunningEmulator& emulator, const std::string& password) {
    return emulator.post("/v1/auth/login", {{"email", kEmail}, {"password", password}});
}

const json kRefused = {
    {"error", "too many wrong passwords; try again in 15 minutes or reset the password"},
    {"code", "RATE_LIMITED"}};

void expectRefused(const HttpReply& reply, const std::string& what) {
    EXPECT_EQ(reply.status, 429) << what << ": " << reply.text;
    EXPECT_EQ(reply.body, kRefused) << what;
}

// Four wrong passwords, each answered as wrong.
void guessFourTimes(RunningEmulator& emulator) {
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(login(emulator, "guess " + std::to_string(i)).status, 401) << "guess " << i;
    }
}

TEST(Logins, AreRefusedAfterFiveWrongPasswordsInARow) {
    FakeClock clock{kNoonMarch10};
    RunningEmulator emulator(settings(clock));
    emulator.newAccount(kEmail, kRight);
    guessFourTimes(emulator);
    expectRefused(login(emulator, "guess 5"), "fifth guess");
    expectRefused(login(emulator, kRight), "the right password while refused");
    clock.advance(kLock - 1);
    expectRefused(login(emulator, kRight), "the right password a second early");

    // Then one guess at a time, each closing logins again.
    clock.advance(1);
    expectRefused(login(emulator, "guess 6"), "sixth guess");
    expectRefused(login(emulator, kRight), "the right password after the sixth guess");
    clock.advance(kLock);
    EXPECT_EQ(login(emulator, kRight).status, 200);

    // A login that succeeds starts the count again.
    guessFourTimes(emulator);
    EXPECT_EQ(login(emulator, kRight).status, 200);
    guessFourTimes(emulator);
    expectRefused(login(emulator, "guess 5"), "fifth guess after a success");
}

TEST(Logins, KeepTheirWrongPasswordsOverARestart) {
    ScratchDir dir;
    std::string path = dir.path() + "/state.json";
    FakeClock clock{kNoonMarch10};
    {
        RunningEmulator first(settings(clock, path));
        first.newAccount(kEmail, kRight);
        guessFourTimes(first);
    }
    RunningEmulator second(settings(clock, path));
    expectRefused(login(second, "guess 5"), "fifth guess after the restart");
    expectRefused(login(second, kRight), "the right password after the restart");
}

// The owner of the address need not wait.
TEST(Logins, OpenAgainWithAPasswordReset) {
    FakeClock clock{kNoonMarch10};
    RunningEmulator emulator(settings(clock));
    emulator.newAccount(kEmail, kRight);
    guessFourTimes(emulator);
    expectRefused(login(emulator, "guess 5"), "fifth guess");
    ASSERT_EQ(emulator.post("/v1/auth/password-reset", {{"email", kEmail}}).status, 200);
    HttpReply reset = emulator.post("/v1/auth/password-reset/confirm",
                                    {{"email", kEmail},
                                     {"code", emulator.lastCode("password reset", kEmail)},
                                     {"new_password", "a new password"}});
    ASSERT_EQ(reset.status, 200) << reset.text;
    EXPECT_EQ(login(emulator, "a new password").status, 200);
}

TEST(Logins, RefuseAfterAsManyWrongPasswordsAsTheOptionSays) {
    EmulatorProcess emulator(
        {{"--listen", "127.0.0.1:0", "--http", "--max-login-failures", "2"}, {}, {}});
    ASSERT_TRUE(emulator.listening()) << emulator.log();
    httplib::Client client("127.0.0.1", emulator.port());
    auto post = [&client](const std::string& path, const json& body) {
        auto reply = client.Post(path, body.dump(), "application/json");
        return reply ? reply->status : -1;
    };
    ASSERT_EQ(post("/v1/auth/signup", {{"email", kEmail}, {"password", kRight}}), 201);
    ASSERT_EQ(post("/v1/auth/verify",
                   {{"email", kEmail}, {"code", emulator.lastCode("verification", kEmail)}}),
              200);
    EXPECT_EQ(post("/v1/auth/login", {{"email", kEmail}, {"password", "guess 1"}}), 401);
    EXPECT_EQ(post("/v1/auth/login", {{"email", kEmail}, {"password", "guess 2"}}), 429);
    EXPECT_EQ(post("/v1/auth/login", {{"email", kEmail}, {"password", kRight}}), 429);
    EXPECT_EQ(emulator.stop(), 0);
}

}  // namespace
}  // namespace orvex::emulator
