#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/swarm/wait.hpp"
#include "http/message.hpp"
#include "support/command_bed.hpp"
#include "support/stub_service.hpp"

// The pace of a wait, on a clock of the test's own: minutes of polling pass in no time, and
// the moment of every request is known to the millisecond.
namespace orvex::commands {
namespace {

using namespace std::chrono_literals;
using testsupport::StubService;
using Clock = std::chrono::steady_clock;

class TestClock final : public WaitClock {
public:
    Clock::time_point now() override { return now_; }
    void sleepFor(Clock::duration span) override { now_ += span; }

private:
    Clock::time_point now_{};
};

// The service, with the moment each request reached it, in seconds since the wait began.
class TimedService final : public client::Transport {
public:
    explicit TimedService(TestClock& clock) : clock_(clock) {}

    Result<http::Response> send(const http::Transfer& transfer) override {
        seconds.push_back(
            std::chrono::duration<double>(clock_.now() - Clock::time_point{}).count());
        return stub.send(transfer);
    }

    StubService stub;
    std::vector<double> seconds;

private:
    TestClock& clock_;
};

constexpr const char* kJobPath = "/v1/me/jobs/job-1";

std::string job(const char* status, int completed, int failed) {
    return std::string(R"({"id":"job-1","swarm_id":"sw-1","command":"make","status":")") + status +
           R"(","vm_count":3,"completed":)" + std::to_string(completed) + R"(,"failed":)" +
           std::to_string(failed) + "}";
}

struct Waited {
    Result<client::JobStatusResponse> job;
    std::vector<double> seconds;
};

// Waits for job-1 on a service the test has told what to answer.
template <class Script>
Waited waitOn(Script script, WaitLimit limit = {}) {
    TestClock clock;
    TimedService service(clock);
    script(service.stub);
    testsupport::CommandBed bed(service);
    bed.config = {.ServerURL = StubService::kURL, .APIKey = "key-1"};
    auto job = waitForJob(bed.services(), "job-1", limit, clock);
    return {std::move(job), service.seconds};
}

TEST(SwarmWait, ChecksAtOnceThenAtIntervalsGrowingFromOneToFiveSeconds) {
    const Waited w = waitOn([](StubService& s) {
        s.expect("GET", kJobPath).repeated(8).reply(200, job("running", 1, 0));
        s.expect("GET", kJobPath).reply(200, job("completed", 3, 0));
    });
    ASSERT_TRUE(w.job);
    EXPECT_EQ(w.job->Status, "completed");
    EXPECT_EQ(w.seconds, (std::vector<double>{0, 1, 3, 6, 10, 15, 20, 25, 30}));
}

TEST(SwarmWait, AMinuteOfWaitingCostsFourteenRequests) {
    const Waited w = waitOn(
        [](StubService& s) {
            s.expect("GET", kJobPath).repeated(14).reply(200, job("running", 0, 0));
        },
        WaitLimit{.timeout = 60s});
    ASSERT_FALSE(w.job);
    EXPECT_EQ(w.job.error().exitStatus(), kExitWaitTimedOut);
    EXPECT_EQ(w.job.error().message(),
              "stopped waiting: job job-1 keeps running on the service; follow it with 'orvex "
              "swarm job job-1 --wait'");
    EXPECT_EQ(w.seconds.back(), 55);
}

TEST(SwarmWait, TransientFailuresEndTheWaitOnlyAfterSixtySecondsInARow) {
    // 503s for 55 s, a reply at 60 s, then 502s from 65 s on: the second run ends the
    // wait once it has lasted 60 s, with that reply's own message.
    const Waited w = waitOn([](StubService& s) {
        s.expect("GET", kJobPath).repeated(14).reply(503, R"({"error":"busy"})");
        s.expect("GET", kJobPath).reply(200, job("running", 1, 0));
        s.expect("GET", kJobPath).repeated(13).reply(502, R"({"error":"bad gateway"})");
    });
    ASSERT_FALSE(w.job);
    EXPECT_EQ(w.job.error().exitStatus(), 1);
    EXPECT_NE(w.job.error().api(), nullptr);
    EXPECT_EQ(w.job.error().message(), "get job: API error 502: bad gateway");
    EXPECT_EQ(w.seconds.at(14), 60);
    EXPECT_EQ(w.seconds.back() - w.seconds.at(15), 60);
}

TEST(SwarmWait, WhenAJobHasEnded) {
    struct Case {
        const char* status;
        int completed, failed;
        bool ended;
    };
    for (const Case c : {
             Case{"running", 2, 0, false}, Case{"pending", 0, 0, false},
             Case{"queued", 0, 0, false},
             Case{"running", 2, 1, true},  // every VM counted, whatever the status says
             Case{"completed", 3, 0, true},
             Case{"cancelled", 1, 0, true},  // neither waiting nor running: over
         }) {
        const Waited w = waitOn([&](StubService& s) {
            s.expect("GET", kJobPath).reply(200, job(c.status, c.completed, c.failed));
            if (!c.ended) {
                s.expect("GET", kJobPath).reply(200, job("completed", 3, 0));
            }
        });
        ASSERT_TRUE(w.job) << c.status;
        EXPECT_EQ(w.seconds.size(), c.ended ? 1u : 2u) << c.status << " " << c.completed;
    }
}

TEST(SwarmWait, AnyOtherErrorEndsTheWaitAtOnce) {
    const Waited w = waitOn([](StubService& s) {
        s.expect("GET", kJobPath).reply(200, job("running", 0, 0));
        s.expect("GET", kJobPath).reply(401, R"({"error":"invalid API key"})");
    });
    ASSERT_FALSE(w.job);
    EXPECT_EQ(w.job.error().message(), "get job: API error 401: invalid API key");
    EXPECT_EQ(w.seconds, (std::vector<double>{0, 1}));
}

}  // namespace
}  // namespace orvex::commands
