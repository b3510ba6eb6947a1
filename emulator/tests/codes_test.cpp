/*
 * Checks the limits on six-digit codes: five wrong tries, fifteen minutes of life, and five codes
 * sent per hour. Verification and password reset must follow the same rules, so each is described
 * by a Kind and every test loops over both. A test lets the kind prepare its account, gets a code
 * through sendCode, submits codes through the kind's use function, and moves a FakeClock to reach
 * the time limits. One test restarts the emulator on the same state file.
 */
#include <gtest/gtest.h>

#include <functional>

#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

constexpr std::int64_t kNoonMarch10 = 1773144000;  // 2026-03-10T12:00:00Z
constexpr const char* kEmail = "victim@example.com";

// One kind of code as a client meets it: what has the service send one, and what uses it.
struct Kind {
    const char* notice;  // how the service's stand-in for the e-mail names it
    // Runs once per emulator, before the first send, to create whatever the kind needs to exist.
    std::function<void(RunningEmulator&)> prepare;
    std::function<HttpReply(RunningEmulator&)> send;
    std::function<HttpReply(RunningEmulator&, const std::string& code)> use;
    // The exact error texts of a code that is too old and of one with too many wrong tries; dead()
    // puts them into the expected body.
    const char* expired;
    const char* triedOut;
    int limited;  // the status of a request for a sixth code in an hour
};

const Kind kVerification{
    "verification",
    [](RunningEmulator&) {},
    [](RunningEmulator& e) {
        // Repeating the signup while the address is unverified is how a client gets another code,
        // so this same request serves for the first code and for fresh ones.
        return e.post("/v1/auth/signup", {{"email", kEmail}, {"password", "victim password"}});
    },
    [](RunningEmulator& e, const std::string& code) {
        return e.post("/v1/auth/verify", {{"email", kEmail}, {"code", code}});
    },
    "verification code has expired; sign up again for a new one",
    "verification code was tried too often; sign up again for a new one",
    429};

const Kind kReset{
    "password reset",
    [](RunningEmulator& e) { e.newAccount(kEmail, "victim password"); },
    [](RunningEmulator& e) {
        return e.post("/v1/auth/password-reset", {{"email", kEmail}});
    },
    [](RunningEmulator& e, const std::string& code) {
        return e.post("/v1/auth/password-reset/confirm",
                      {{"email", kEmail}, {"code", code}, {"new_password", "attacker password"}});
    },
    "reset code has expired; request a new password reset",
    "reset code was tried too often; request a new password reset",
    200};  // the same answer as for an address without an account

// The clock is held by reference, so tests declare it before the emulator. Giving two emulators
// the same state path lets the second carry on from the first.
ServiceSettings settings(FakeClock& clock, const std::string& statePath = "") {
    ServiceSettings s;
    s.clock = [&clock] { return clock.now(); };
    s.statePath = statePath;
    return s;
}

// Has a code sent to the victim; the code.
std::string sendCode(RunningEmulator& emulator, const Kind& kind) {
    HttpReply sent = kind.send(emulator);
    // Below 300 because signup answers 201 and a reset request 200.
    EXPECT_LT(sent.status, 300) << kind.notice << ": " << sent.text;
    return emulator.lastCode(kind.notice, kEmail);
}

// Five codes that are not the right one.
std::vector<std::string> wrongCodes(const std::string& right) {
    std::vector<std::string> wrong;
    // Counts up from 100000 and skips the right code, so at most six candidates are needed. If the
    // right code is 100002, the result is 100000, 100001, 100003, 100004 and 100005.
    for (int i = 0; wrong.size() < 5; ++i) {
        std::string code = std::to_string(100000 + i);
        if (code != right) {
            wrong.push_back(code);
        }
    }
    return wrong;
}

void expectReply(const HttpReply& reply, int status, const json& body, const std::string& what) {
    EXPECT_EQ(reply.status, status) << what << ": " << reply.text;
    EXPECT_EQ(reply.body, body) << what;
}

json dead(const char* message) { return {{"error", message}, {"code", "CODE_EXPIRED"}}; }

TEST(Codes, DieAtTheFifthWrongTryAndStayDeadForTheRightCode) {
    for (const Kind& kind : {kVerification, kReset}) {
        FakeClock clock{kNoonMarch10};
        RunningEmulator emulator(settings(clock));
        kind.prepare(emulator);
        std::string right = sendCode(emulator, kind);
        ASSERT_EQ(right.size(), 6u) << kind.notice;
        std::vector<std::string> wrong = wrongCodes(right);
        // The first four wrong tries get the ordinary 400; the fifth already gets 410, not just
        // the try after it.
        for (std::size_t i = 0; i < 4; ++i) {
            HttpReply reply = kind.use(emulator, wrong[i]);
            EXPECT_EQ(reply.status, 400) << kind.notice << " try " << i + 1;
            EXPECT_EQ(reply.body.value("code", ""), "VALIDATION_ERROR") << kind.notice;
        }
        expectReply(kind.use(emulator, wrong[4]), 410, dead(kind.triedOut),
                    std::string(kind.notice) + " fifth try");
        // The right code gets the same answer as the fifth wrong one, so nobody can learn from the
        // reply that this guess was right.
        expectReply(kind.use(emulator, right), 410, dead(kind.triedOut),
                    std::string(kind.notice) + " right code");

        // The victim asks for a fresh code, and that one works.
        std::string fresh = sendCode(emulator, kind);
        // The fresh code starts with its own count of tries; the five spent on the old one do not
        // carry over.
        HttpReply used = kind.use(emulator, fresh);
        EXPECT_EQ(used.status, 200) << kind.notice << ": " << used.text;
    }
}

TEST(Codes, DieFifteenMinutesAfterTheyWereSent) {
    for (const Kind& kind : {kVerification, kReset}) {
        FakeClock clock{kNoonMarch10};
        RunningEmulator emulator(settings(clock));
        kind.prepare(emulator);
        std::string stale = sendCode(emulator, kind);
        // The limit is exact: at 900 seconds the code is dead, while the fresh one below still
        // works at 899.
        clock.advance(15 * 60);
        expectReply(kind.use(emulator, stale), 410, dead(kind.expired), kind.notice);

        std::string fresh = sendCode(emulator, kind);
        clock.advance(15 * 60 - 1);
        HttpReply used = kind.use(emulator, fresh);
        EXPECT_EQ(used.status, 200) << kind.notice << ": " << used.text;
    }
}

TEST(Codes, KeepTheirWrongTriesOverARestart) {
    for (const Kind& kind : {kVerification, kReset}) {
        ScratchDir dir;
        std::string path = dir.path() + "/state.json";
        FakeClock clock{kNoonMarch10};
        std::vector<std::string> wrong;
        std::string right;
        {
            // The inner block ends the first emulator before the second opens the same state file.
            // Four of the five tries are used up by then.
            RunningEmulator first(settings(clock, path));
            kind.prepare(first);
            right = sendCode(first, kind);
            wrong = wrongCodes(right);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(kind.use(first, wrong[i]).status, 400) << kind.notice << " try " << i + 1;
            }
        }
        RunningEmulator second(settings(clock, path));
        // One more wrong try is enough to kill the code, so the count came from the state file.
        // Had it restarted at zero, this reply would be a 400.
        expectReply(kind.use(second, wrong[4]), 410, dead(kind.triedOut), kind.notice);
        expectReply(kind.use(second, right), 410, dead(kind.triedOut), kind.notice);
    }
}

// Asking for fresh codes again and again would give five more tries each time.
TEST(Codes, AreSentFiveTimesAnHourAtMost) {
    for (const Kind& kind : {kVerification, kReset}) {
        FakeClock clock{kNoonMarch10};
        RunningEmulator emulator(settings(clock));
        kind.prepare(emulator);
        std::string last;
        for (int round = 0; round < 5; ++round) {
            last = sendCode(emulator, kind);
            // All five tries are spent on each code, so this also shows that killing a code does
            // not free a place in the hourly limit.
            for (const std::string& code : wrongCodes(last)) {
                EXPECT_NE(kind.use(emulator, code).status, 200) << kind.notice;
            }
            clock.advance(60);
        }
        HttpReply sixth = kind.send(emulator);
        // For a reset the status is 200 whether or not a code went out, so the checks on the last
        // code and on the notice below are what reveal the limit there.
        EXPECT_EQ(sixth.status, kind.limited) << kind.notice << ": " << sixth.text;
        if (kind.limited != 200) {
            EXPECT_EQ(sixth.body.value("code", ""), "RATE_LIMITED") << kind.notice;
        }
        EXPECT_EQ(emulator.lastCode(kind.notice, kEmail), last)
            << kind.notice << ": a sixth code was sent";
        EXPECT_EQ(emulator.notices().back(), std::string(kind.notice) + " code not sent to " +
                                                 kEmail + ": five were sent this hour");

        // An hour after the first, the victim gets a code again.
        clock.advance(3600 - 5 * 60);
        std::string fresh = sendCode(emulator, kind);
        EXPECT_NE(fresh, "") << kind.notice;
        HttpReply used = kind.use(emulator, fresh);
        EXPECT_EQ(used.status, 200) << kind.notice << ": " << used.text;
    }
}

}  // namespace
}  // namespace orvex::emulator
