#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "clock.hpp"
#include "running_emulator.hpp"
#include "task_time.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

constexpr std::int64_t kStartMs = 1773144000000;  // 2026-03-10T12:00:00Z

// Long work as the real service does it, on a clock the test moves: a swarm pending for
// 2 s, simulated tasks of about 1 s.
class TimingsTest : public ::testing::Test {
protected:
    explicit TimingsTest(bool execJobs = false) : emulator(settings(execJobs)) {}

    ServiceSettings settings(bool execJobs) {
        ServiceSettings s;
        s.execJobs = execJobs;
        s.swarmPendingMs = 2000;
        s.taskTimeMs = 1000;
        s.clockMs = [this] { return clock.now(); };
        return s;
    }
    std::pair<std::string, std::vector<std::string>> swarm(int count) {
        HttpReply made = emulator.post(
            "/v1/me/project/" + project + "/spawn-batch",
            {{"count", count}, {"swarm_name", "workers"}, {"flavor_id", "standard"}}, key);
        EXPECT_EQ(made.status, 201) << made.text;
        EXPECT_EQ(made.body["status"], "pending");
        return {made.body.value("swarm_id", ""),
                made.body.value("vm_ids", std::vector<std::string>{})};
    }
    json start(const std::string& swarmId, const char* kind, json body) {
        body["ssh_private_key"] = "-----BEGIN OPENSSH PRIVATE KEY-----\n...";
        HttpReply started = emulator.post("/v1/me/swarms/" + swarmId + "/" + kind, body, key);
        EXPECT_EQ(started.status, 202) << started.text;
        return started.body;
    }
    json job(const std::string& id) { return emulator.get("/v1/me/jobs/" + id, key).body; }
    std::string counts(const std::string& id) {
        json j = job(id);
        return j.value("status", "") + " " + std::to_string(j.value("completed", -1)) + "+" +
               std::to_string(j.value("failed", -1));
    }
    // Moves the clock to `ms` after the start.
    void at(std::int64_t ms) { clock.advance(kStartMs + ms - clock.now()); }

    FakeClock clock{kStartMs};
    RunningEmulator emulator;
    std::string key = emulator.newAccount("timings@example.com");
    std::string project = emulator.firstProjectId(key);
};

TEST_F(TimingsTest, ASwarmIsPendingForItsTimeThenActive) {
    auto [swarmId, vms] = swarm(2);
    EXPECT_EQ(emulator.get("/v1/me/swarms/" + swarmId, key).body["status"], "pending");
    EXPECT_EQ(emulator.get("/v1/me/swarms?status=active", key).body["count"], 0);
    at(1999);
    EXPECT_EQ(emulator.get("/v1/me/swarms/" + swarmId, key).body["status"], "pending");
    at(2000);
    EXPECT_EQ(emulator.get("/v1/me/swarms/" + swarmId, key).body["status"], "active");
    EXPECT_EQ(emulator.get("/v1/me/swarms?status=active", key).body["count"], 1);
}

// Started while its swarm is pending, the job waits for it; then each VM's task ends after
// its own time, and the counts grow one by one until the job is completed.
TEST_F(TimingsTest, AParallelRunEndsTaskByTaskAfterTheSwarmIsActive) {
    auto [swarmId, vms] = swarm(5);
    json started = start(swarmId, "run", {{"command", "make"}, {"parallel", true}});
    std::string jobId = started.value("job_id", "");
    EXPECT_EQ(started["status"], "pending");
    at(1999);
    EXPECT_EQ(counts(jobId), "pending 0+0");
    at(2000);
    EXPECT_EQ(counts(jobId), "running 0+0");

    std::vector<std::int64_t> ends;
    for (std::size_t i = 0; i < vms.size(); ++i) {
        ends.push_back(2000 + simulatedTaskMs(1000, jobId, vms[i], i));
    }
    std::sort(ends.begin(), ends.end());
    for (std::int64_t end : ends) {
        at(end - 1);
        auto before = std::lower_bound(ends.begin(), ends.end(), end) - ends.begin();
        EXPECT_EQ(counts(jobId), "running " + std::to_string(before) + "+0");
    }
    at(ends.back());
    json ended = job(jobId);
    EXPECT_EQ(ended["status"], "completed");
    EXPECT_EQ(ended["completed"], 5);
    EXPECT_EQ(ended["completed_at"], rfc3339((kStartMs + ends.back()) / 1000));
    json results = emulator.get("/v1/me/jobs/" + jobId + "/results", key).body["results"];
    ASSERT_EQ(results.size(), 5u);
    for (std::size_t i = 0; i < vms.size(); ++i) {
        EXPECT_EQ(results[i]["duration_ms"], simulatedTaskMs(1000, jobId, vms[i], i));
        EXPECT_EQ(results[i]["stdout"], "[simulated] make\n");
    }
}

// One VM after the other, a job takes the sum of its tasks' times; a VM frozen while its
// task runs fails that task and so the job.
TEST_F(TimingsTest, TasksOneAfterTheOtherAndAVmFrozenMidTask) {
    auto [swarmId, vms] = swarm(2);
    at(2000);
    std::string jobId =
        start(swarmId, "run", {{"command", "make"}, {"parallel", false}}).value("job_id", "");
    std::int64_t first = 2000 + simulatedTaskMs(1000, jobId, vms[0], 0);
    std::int64_t second = first + simulatedTaskMs(1000, jobId, vms[1], 1);
    at(first);
    EXPECT_EQ(counts(jobId), "running 1+0");
    ASSERT_EQ(emulator.postText("/v1/me/vms/" + vms[1] + "/freeze", "null", key).status, 200);
    at(second - 1);
    EXPECT_EQ(counts(jobId), "running 1+0");
    at(second);
    EXPECT_EQ(counts(jobId), "failed 1+1");
    json results = emulator.get("/v1/me/jobs/" + jobId + "/results", key).body["results"];
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]["exit_code"], 255);
    EXPECT_EQ(results[1]["stderr"], "VM is frozen\n");
}

TEST_F(TimingsTest, ScatterInputsQueueOnTheirVm) {
    auto [swarmId, vms] = swarm(2);
    at(2000);
    std::string jobId =
        start(swarmId, "scatter", {{"command", "echo $INPUT"}, {"inputs", {"a", "b", "c"}}})
            .value("job_id", "");
    // "c" goes to the first VM again, after "a".
    std::int64_t a = simulatedTaskMs(1000, jobId, vms[0], 0);
    std::int64_t b = simulatedTaskMs(1000, jobId, vms[1], 1);
    std::int64_t c = a + simulatedTaskMs(1000, jobId, vms[0], 2);
    auto inputsDone = [&] {
        std::string done;
        json results = emulator.get("/v1/me/jobs/" + jobId + "/results", key).body["results"];
        for (const json& r : results) {
            done += r.value("input", "");
        }
        return done;
    };
    at(2000 + c - 1);
    EXPECT_EQ(inputsDone().find('c'), std::string::npos);
    at(2000 + c);
    EXPECT_NE(inputsDone().find('c'), std::string::npos);
    at(2000 + std::max(b, c));
    EXPECT_EQ(counts(jobId), "completed 3+0");
    json results = emulator.get("/v1/me/jobs/" + jobId + "/results", key).body["results"];
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2]["stdout"], "[simulated] echo c\n");
}

class ExecTimingsTest : public TimingsTest {
protected:
    ExecTimingsTest() : TimingsTest(true) {}
};

// A command that really runs waits for its swarm too; then it takes its own time.
TEST_F(ExecTimingsTest, ACommandWaitsForItsSwarm) {
    auto [swarmId, vms] = swarm(1);
    std::string jobId = start(swarmId, "run", {{"command", "echo ran"}}).value("job_id", "");
    EXPECT_EQ(counts(jobId), "pending 0+0");
    at(2000);
    json ended = json::object();
    for (int i = 0; i < 6000 && ended.value("status", "") != "completed"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = job(jobId);
    }
    EXPECT_EQ(ended["status"], "completed");
    json results = emulator.get("/v1/me/jobs/" + jobId + "/results", key).body["results"];
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["stdout"], "ran\n");
}

TEST(SimulatedTaskTime, MostTasksTakeOneToTwoTimesTheirTimeSomeUpToEight) {
    int slow = 0;
    std::int64_t longest = 0;
    for (int j = 0; j < 50; ++j) {
        for (int v = 0; v < 20; ++v) {
            std::string jobId = "job-" + std::to_string(j);
            std::string vmId = "vm-" + std::to_string(v);
            std::int64_t ms = simulatedTaskMs(1000, jobId, vmId, v);
            EXPECT_EQ(ms, simulatedTaskMs(1000, jobId, vmId, v));
            EXPECT_GE(ms, 1000);
            EXPECT_LT(ms, 8000);
            slow += ms >= 2000;
            longest = std::max(longest, ms);
        }
    }
    EXPECT_GT(slow, 150) << "of 1000";
    EXPECT_LT(slow, 350) << "of 1000";
    EXPECT_GT(longest, 7000);
    EXPECT_EQ(simulatedTaskMs(0, "job-1", "vm-1", 0), 0);
}

}  // namespace
}  // namespace orvex::emulator
