#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

ServiceSettings executing() {
    ServiceSettings settings;
    settings.execJobs = true;
    return settings;
}

class JobsTest : public ::testing::Test {
protected:
    explicit JobsTest(ServiceSettings settings = {}) : emulator(std::move(settings)) {}

    // A swarm of `count` VMs; its ID and the VM IDs in order.
    std::pair<std::string, std::vector<std::string>> swarm(int count) {
        HttpReply made = emulator.post(
            "/v1/me/project/" + project + "/spawn-batch",
            {{"count", count}, {"swarm_name", "workers"}, {"flavor_id", "standard"}}, key);
        EXPECT_EQ(made.status, 201) << made.text;
        return {made.body.value("swarm_id", ""),
                made.body.value("vm_ids", std::vector<std::string>{})};
    }
    HttpReply start(const std::string& swarmId, const char* kind, json body) {
        body["ssh_private_key"] = "-----BEGIN OPENSSH PRIVATE KEY-----\n...";
        return emulator.post("/v1/me/swarms/" + swarmId + "/" + kind, body, key);
    }
    // The job once it has finished; jobs run in threads of the service, so this waits for them.
    json finished(const std::string& jobId) {
        json status;
        for (int i = 0; i < 6000; ++i) {
            status = emulator.get("/v1/me/jobs/" + jobId, key).body;
            if (status.value("status", "") != "running") {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }
    json results(const std::string& jobId) {
        return emulator.get("/v1/me/jobs/" + jobId + "/results", key).body;
    }

    RunningEmulator emulator;
    std::string key = emulator.newAccount("jobs@example.com");
    std::string project = emulator.firstProjectId(key);
};

TEST_F(JobsTest, SimulatedRunAnswersForEveryVmAtOnce) {
    auto [swarmId, vms] = swarm(3);
    HttpReply run = start(swarmId, "run", {{"command", "uname -a"}});
    ASSERT_EQ(run.status, 202) << run.text;
    EXPECT_EQ(run.body["vm_count"], 3);
    json status = emulator.get("/v1/me/jobs/" + run.body.value("job_id", ""), key).body;
    EXPECT_EQ(status["status"], "completed");
    EXPECT_EQ(status["completed"], 3);
    EXPECT_EQ(status["failed"], 0);
    json list = results(run.body.value("job_id", ""))["results"];
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]["vm_id"], vms[i]);
        EXPECT_EQ(list[i]["stdout"], "[simulated] uname -a\n");
        EXPECT_EQ(list[i]["exit_code"], 0);
        EXPECT_FALSE(list[i].contains("input"));
    }
}

TEST_F(JobsTest, ScatterGivesInputsRoundTheVmsAndReplacesEveryMarker) {
    auto [swarmId, vms] = swarm(2);
    HttpReply scatter =
        start(swarmId, "scatter",
              {{"command", "process $INPUT > $INPUT.out"}, {"inputs", {"a", "$INPUT", "c d"}}});
    ASSERT_EQ(scatter.status, 202) << scatter.text;
    json expected = json::array({{{"vm_id", vms[0]}, {"input", "a"}},
                                 {{"vm_id", vms[1]}, {"input", "$INPUT"}},
                                 {{"vm_id", vms[0]}, {"input", "c d"}}});
    EXPECT_EQ(scatter.body["assignments"], expected);
    json list = results(scatter.body.value("job_id", ""))["results"];
    ASSERT_EQ(list.size(), 3u);
    // An input that itself holds the marker is put in once, not expanded again.
    EXPECT_EQ(list[0]["stdout"], "[simulated] process a > a.out\n");
    EXPECT_EQ(list[1]["stdout"], "[simulated] process $INPUT > $INPUT.out\n");
    EXPECT_EQ(list[2]["stdout"], "[simulated] process c d > c d.out\n");
    EXPECT_EQ(list[2]["input"], "c d");
}

// A template full of markers and long inputs: 130 KB of request that would have made the
// previews hundreds of megabytes.
TEST_F(JobsTest, ScatterPreviewsStopAtOneMebibyteAndTheJobAtItsLimit) {
    auto [swarmId, vms] = swarm(10);
    std::string markers;
    for (int i = 0; i < 8000; ++i) {
        markers += "$INPUT";
    }
    HttpReply scatter = start(
        swarmId, "scatter",
        {{"command", markers}, {"inputs", std::vector<std::string>(80, std::string(1000, 'x'))}});
    ASSERT_EQ(scatter.status, 202) << scatter.text.substr(0, 200);
    json list = results(scatter.body.value("job_id", ""))["results"];
    ASSERT_EQ(list.size(), 80u);
    const std::string cutAtOneMebibyte = "[output truncated at 1 MiB]\n";
    const std::string cutForTheJob = "[output truncated: the job keeps 16 MiB of output]\n";
    std::size_t kept = 0;
    for (const json& r : list) {
        std::string out = r["stdout"];
        std::string err = r["stderr"];
        EXPECT_LE(out.size(), std::size_t{1} << 20) << out.substr(0, 20);
        EXPECT_TRUE(err == cutAtOneMebibyte || err.ends_with(cutForTheJob)) << err;
        kept += out.size() + err.size();
    }
    EXPECT_EQ(list[0]["stdout"], "[simulated] " + std::string((1 << 20) - 12, 'x'));
    EXPECT_EQ(list[79]["stdout"], "");
    EXPECT_LE(kept, (std::size_t{16} << 20) + 80 * cutForTheJob.size());
}

TEST_F(JobsTest, FrozenVmsAnswerWith255) {
    auto [swarmId, vms] = swarm(2);
    ASSERT_EQ(emulator.postText("/v1/me/vms/" + vms[1] + "/freeze", "null", key).status, 200);
    HttpReply run = start(swarmId, "run", {{"command", "true"}});
    json status = emulator.get("/v1/me/jobs/" + run.body.value("job_id", ""), key).body;
    EXPECT_EQ(status["status"], "failed");
    EXPECT_EQ(status["completed"], 1);
    EXPECT_EQ(status["failed"], 1);
    EXPECT_EQ(results(run.body.value("job_id", ""))["results"][1]["exit_code"], 255);
}

TEST_F(JobsTest, RefusesBadRequests) {
    auto [swarmId, vms] = swarm(1);
    struct Case {
        const char* kind;
        json body;
        const char* code;
    };
    for (const Case& c :
         {Case{"run", {{"command", "x"}, {"ssh_private_key", ""}}, "VALIDATION_ERROR"},
          Case{"run", {{"command", "x"}, {"ssh_private_key", " \n"}}, "VALIDATION_ERROR"},
          Case{"run", {{"command", "x"}}, "VALIDATION_ERROR"},
          Case{"run", {{"command", ""}, {"ssh_private_key", "k"}}, "VALIDATION_ERROR"},
          Case{"run",
               {{"command", "x"}, {"ssh_private_key", "k"}, {"timeout_seconds", 0}},
               "VALIDATION_ERROR"},
          Case{"run",
               {{"command", "x"}, {"ssh_private_key", "k"}, {"timeout_seconds", 3601}},
               "VALIDATION_ERROR"},
          Case{"run",
               {{"command", "x"}, {"ssh_private_key", "k"}, {"parallel", "yes"}},
               "VALIDATION_ERROR"},
          Case{"scatter", {{"command", "x"}, {"ssh_private_key", "k"}}, "VALIDATION_ERROR"},
          Case{"scatter",
               {{"command", "x"}, {"ssh_private_key", "k"}, {"inputs", json::array()}},
               "VALIDATION_ERROR"},
          Case{"scatter",
               {{"command", "x"}, {"ssh_private_key", "k"}, {"inputs", {1, 2}}},
               "VALIDATION_ERROR"},
          Case{"scatter",
               {{"command", "x"}, {"ssh_private_key", "k"}, {"inputs", {std::string("a\0b", 3)}}},
               "VALIDATION_ERROR"}}) {
        HttpReply reply = emulator.post("/v1/me/swarms/" + swarmId + "/" + c.kind, c.body, key);
        EXPECT_EQ(reply.status, 400) << c.body.dump();
        EXPECT_EQ(reply.body.value("code", ""), c.code) << c.body.dump();
    }
    // A swarm whose VMs were all deleted has nothing to run on.
    ASSERT_EQ(emulator.del("/v1/me/vms/" + vms[0], key).status, 204);
    HttpReply empty = start(swarmId, "run", {{"command", "true"}});
    EXPECT_EQ(empty.status, 409);
    EXPECT_EQ(empty.body.value("code", ""), "INVALID_STATE");
}

class ExecJobsTest : public JobsTest {
protected:
    ExecJobsTest() : JobsTest(executing()) {}
};

TEST_F(ExecJobsTest, RunsTheCommandsOnThisMachine) {
    auto [swarmId, vms] = swarm(2);
    for (bool parallel : {false, true}) {
        HttpReply run =
            start(swarmId, "run",
                  {{"command", "echo out; echo err >&2; test -d /"}, {"parallel", parallel}});
        ASSERT_EQ(run.status, 202) << run.text;
        json status = finished(run.body.value("job_id", ""));
        EXPECT_EQ(status["status"], "completed") << status.dump();
        EXPECT_EQ(status["completed"], 2);
        EXPECT_TRUE(status["completed_at"].is_string());
        json list = results(run.body.value("job_id", ""))["results"];
        ASSERT_EQ(list.size(), 2u);
        for (const json& r : list) {
            EXPECT_EQ(r["stdout"], "out\n");
            EXPECT_EQ(r["stderr"], "err\n");
            EXPECT_EQ(r["exit_code"], 0);
        }
    }
}

TEST(ExecJobs, KeepNoMoreOutputThanTheJobsLimit) {
    ServiceSettings settings = executing();
    settings.jobOutputBytes = std::size_t{2} << 20;
    RunningEmulator emulator(std::move(settings));
    std::string key = emulator.newAccount("jobs@example.com");
    std::string swarmId =
        emulator
            .post("/v1/me/project/" + emulator.firstProjectId(key) + "/spawn-batch",
                  {{"count", 3}, {"swarm_name", "workers"}}, key)
            .body.value("swarm_id", "");
    HttpReply run =
        emulator.post("/v1/me/swarms/" + swarmId + "/run",
                      {{"command", "head -c 1000000 /dev/zero | tr '\\0' x; echo e >&2"},
                       {"ssh_private_key", "k"}},
                      key);
    ASSERT_EQ(run.status, 202) << run.text;
    std::string jobId = run.body.value("job_id", "");
    json list;
    for (int i = 0; i < 6000 && list.size() < 3; ++i) {
        list = emulator.get("/v1/me/jobs/" + jobId + "/results", key).body["results"];
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(list.size(), 3u);
    // One after the other: the first two whole, the third with what was left.
    EXPECT_EQ(list[0]["stdout"], std::string(1000000, 'x'));
    EXPECT_EQ(list[1]["stderr"], "e\n");
    EXPECT_EQ(list[2]["stdout"], std::string((2 << 20) - 2 * 1000002 - 2, 'x'));
    EXPECT_EQ(list[2]["stderr"], "e\n[output truncated: the job keeps 2 MiB of output]\n");
}

TEST_F(ExecJobsTest, ScatterRunsEachInputAndCountsFailures) {
    auto [swarmId, vms] = swarm(2);
    HttpReply scatter =
        start(swarmId, "scatter",
              {{"command", "echo got-$INPUT; exit $INPUT"}, {"inputs", {"0", "3", "0"}}});
    ASSERT_EQ(scatter.status, 202) << scatter.text;
    std::string jobId = scatter.body.value("job_id", "");
    json status = finished(jobId);
    EXPECT_EQ(status["status"], "failed");
    EXPECT_EQ(status["completed"], 2);
    EXPECT_EQ(status["failed"], 1);
    json list = results(jobId)["results"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["stdout"], "got-0\n");
    EXPECT_EQ(list[1]["stdout"], "got-3\n");
    EXPECT_EQ(list[1]["exit_code"], 3);
    EXPECT_EQ(list[1]["input"], "3");
}

// Inputs often come from elsewhere (file names, user data): none may reach the shell as code.
TEST_F(ExecJobsTest, ScatterInputsReachTheCommandAsLiteralText) {
    auto [swarmId, vms] = swarm(2);
    ScratchDir dir;
    std::string canary = dir.path() + "/pwned";
    const std::vector<std::string> inputs = {
        "it's",
        "say \"hi\"",
        "$(id)",
        "`id`",
        "a;id",
        "'; touch " + canary + "; '",
        "\"; touch " + canary + "; \"",
        "$(touch " + canary + ")",
        "`touch " + canary + "`",
        "x && touch " + canary,
        "$INPUT",
    };
    // Quoted as the documentation advises, and bare as in its first examples.
    for (const char* command :
         {"printf '%s\\n' \"$INPUT\"", "echo $INPUT", "echo \"item $INPUT\""}) {
        HttpReply scatter = start(swarmId, "scatter", {{"command", command}, {"inputs", inputs}});
        ASSERT_EQ(scatter.status, 202) << scatter.text;
        std::string jobId = scatter.body.value("job_id", "");
        EXPECT_EQ(finished(jobId)["status"], "completed") << command;
        json list = results(jobId)["results"];
        ASSERT_EQ(list.size(), inputs.size()) << command;
        std::string prefix = std::string(command).starts_with("echo \"item") ? "item " : "";
        for (const json& r : list) {
            EXPECT_EQ(r["stdout"], prefix + r.value("input", "") + "\n") << command;
            EXPECT_EQ(r["stderr"], "") << command << " with " << r["input"];
        }
    }
    EXPECT_FALSE(std::filesystem::exists(canary)) << "an input ran as a command";
}

TEST_F(ExecJobsTest, TimeLimitEndsAJobWith124) {
    auto [swarmId, vms] = swarm(1);
    HttpReply run = start(swarmId, "run", {{"command", "sleep 30"}, {"timeout_seconds", 1}});
    ASSERT_EQ(run.status, 202) << run.text;
    json status = finished(run.body.value("job_id", ""));
    EXPECT_EQ(status["status"], "failed");
    json list = results(run.body.value("job_id", ""))["results"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["exit_code"], 124);
}

}  // namespace
}  // namespace orvex::emulator
