#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ServiceSettings savedIn(const std::string& path) {
    ServiceSettings settings;
    settings.statePath = path;
    return settings;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(StateFile, BringsEverythingBackAfterARestart) {
    ScratchDir dir;
    std::string path = dir.path() + "/state.json";
    std::string key;
    std::string vm;
    {
        RunningEmulator first(savedIn(path));
        key = first.newAccount("saved@example.com", "saved password");
        std::string project = first.firstProjectId(key);
        vm = first.post("/v1/me/project/" + project + "/spawn", json::object(), key)
                 .body.value("vm_id", "");
        ASSERT_FALSE(vm.empty());
        ASSERT_EQ(first.postText("/v1/me/vms/" + vm + "/freeze", "null", key).status, 200);
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"state.json"});

    RunningEmulator second(savedIn(path));
    EXPECT_EQ(second.get("/v1/me", key).body.value("email", ""), "saved@example.com");
    HttpReply shown = second.get("/v1/me/vms/" + vm, key);
    EXPECT_EQ(shown.status, 200);
    EXPECT_EQ(shown.body["state"], "frozen");
    EXPECT_EQ(second
                  .post("/v1/auth/login",
                        {{"email", "saved@example.com"}, {"password", "saved password"}})
                  .status,
              200);
    EXPECT_EQ(second.get("/v1/me/balance/transactions", key).body["count"], 2);
}

// Files written before accounts counted their wrong passwords load, with none counted.
TEST(StateFile, LoadsAFileWithoutTheCountOfWrongPasswords) {
    ScratchDir dir;
    std::string path = dir.path() + "/state.json";
    {
        RunningEmulator first(savedIn(path));
        first.newAccount("older@example.com", "older password");
    }
    json saved = json::parse(readFile(path));
    for (auto& account : saved["accounts"]) {
        ASSERT_EQ(account.erase("failedLogins") + account.erase("lastFailedLogin"), 2u);
    }
    std::ofstream(path, std::ios::trunc) << saved.dump(1);

    RunningEmulator second(savedIn(path));
    auto login = [&second](const std::string& password) {
        return second.post("/v1/auth/login",
                           {{"email", "older@example.com"}, {"password", password}});
    };
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(login("guess").status, 401) << i;
    }
    EXPECT_EQ(login("older password").status, 200);
}

TEST(StateFile, HoldsNoSecretInTheClear) {
    ScratchDir dir;
    std::string path = dir.path() + "/state.json";
    RunningEmulator emulator(savedIn(path));
    std::string key = emulator.newAccount("secret@example.com", "hunter2-password");
    std::string code = emulator.lastCode("verification", "secret@example.com");
    std::string project = emulator.firstProjectId(key);
    std::string swarm = emulator
                            .post("/v1/me/project/" + project + "/spawn-batch",
                                  {{"count", 1}, {"swarm_name", "s"}}, key)
                            .body.value("swarm_id", "");
    HttpReply job =
        emulator.post("/v1/me/swarms/" + swarm + "/run",
                      {{"command", "true"}, {"ssh_private_key", "PRIVATE-KEY-MATERIAL"}}, key);
    ASSERT_EQ(job.status, 202) << job.text;

    std::string saved = readFile(path);
    ASSERT_FALSE(saved.empty());
    for (const std::string& secret : {std::string("hunter2-password"), key, key.substr(4), code,
                                      std::string("PRIVATE-KEY-MATERIAL")}) {
        EXPECT_EQ(saved.find(secret), std::string::npos) << secret;
    }
}

// A reader never finds half a file: each save goes to a temporary file that is renamed over
// the old one.
TEST(StateFile, IsReplacedWholeOnEverySave) {
    ScratchDir dir;
    std::string path = dir.path() + "/state.json";
    RunningEmulator emulator(savedIn(path));
    std::string key = emulator.newAccount("atomic@example.com");
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> broken{0};
    std::thread reader([&] {
        while (writing.load() || reads.load() == 0) {
            json parsed = json::parse(readFile(path), nullptr, false);
            reads += 1;
            broken += parsed.is_object() ? 0 : 1;
        }
    });
    for (int i = 0; i < 40; ++i) {
        // Long names make each file large enough that a torn write would show.
        ASSERT_EQ(emulator
                      .post("/v1/me/keys",
                            {{"name", std::string(90, static_cast<char>('a' + i % 26))}}, key)
                      .status,
                  201);
    }
    writing = false;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"state.json"});
}

TEST(StateFile, JobsRunningAtTheStopComeBackFailed) {
    ScratchDir dir;
    std::string path = dir.path() + "/state.json";
    const std::string key = "orx_" + std::string(48, 'a');
    State state;
    state.accounts.push_back({"acc-1", "jobs@example.com", {}, true, {}, {}, 1000});
    state.apiKeys.push_back({"key-1", "acc-1", "test", key.substr(0, 12), sha256Hex(key), 1000});
    Job job{"job-1", "acc-1", "swarm-1", "make", "running", 1000, 0, {}};
    job.results.push_back({"vm-1", "", 0, "done already\n", "", 5, true});
    job.results.push_back({"vm-2", "", 0, "", "", 0, false});
    state.jobs.push_back(job);
    std::ofstream(path) << json(state).dump();

    RunningEmulator emulator(savedIn(path));
    HttpReply status = emulator.get("/v1/me/jobs/job-1", key);
    ASSERT_EQ(status.status, 200) << status.text;
    EXPECT_EQ(status.body["status"], "failed");
    EXPECT_EQ(status.body["completed"], 1);
    EXPECT_EQ(status.body["failed"], 1);
    EXPECT_TRUE(status.body["completed_at"].is_string());
    HttpReply results = emulator.get("/v1/me/jobs/job-1/results", key);
    ASSERT_EQ(results.body["results"].size(), 2u);
    EXPECT_EQ(results.body["results"][0]["stdout"], "done already\n");
    EXPECT_EQ(results.body["results"][1]["exit_code"], 255);
}

// A command the stop kills mid-run, and one still waiting its turn, are saved as interrupted,
// never as timed out (124): a longer time limit would not have saved them.
TEST(StateFile, ACommandKilledByTheStopComesBackInterrupted) {
    ScratchDir dir;
    std::string path = dir.path() + "/state.json";
    ServiceSettings settings = savedIn(path);
    settings.execJobs = true;
    std::string key;
    std::string jobId;
    {
        RunningEmulator first(settings);
        key = first.newAccount("restart@example.com");
        std::string project = first.firstProjectId(key);
        std::string swarm = first
                                .post("/v1/me/project/" + project + "/spawn-batch",
                                      {{"count", 2}, {"swarm_name", "s"}}, key)
                                .body.value("swarm_id", "");
        std::string started = dir.path() + "/started";
        HttpReply run = first.post("/v1/me/swarms/" + swarm + "/run",
                                   {{"command", "touch " + started + "; sleep 60"},
                                    {"timeout_seconds", 3600},
                                    {"ssh_private_key", "k"},
                                    {"parallel", false}},
                                   key);
        ASSERT_EQ(run.status, 202) << run.text;
        jobId = run.body.value("job_id", "");
        // The first task is running; the second still waits its turn when the emulator stops.
        while (!std::filesystem::exists(started)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    RunningEmulator second(settings);
    HttpReply status = second.get("/v1/me/jobs/" + jobId, key);
    ASSERT_EQ(status.status, 200) << status.text;
    EXPECT_EQ(status.body["status"], "failed");
    EXPECT_EQ(status.body["failed"], 2);
    json results = second.get("/v1/me/jobs/" + jobId + "/results", key).body["results"];
    ASSERT_EQ(results.size(), 2u);
    for (const json& r : results) {
        EXPECT_EQ(r["exit_code"], 255) << r.dump();
        EXPECT_NE(r.value("stderr", "").find("job interrupted"), std::string::npos) << r.dump();
    }
}

TEST(StateFile, ABrokenFileIsRefusedWithItsName) {
    ScratchDir dir;
    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case& c :
         {Case{"{\"accounts\": [", "not a state file"}, Case{"[]", "not a state file"},
          Case{"{\"accounts\": 5}", "not a state file"},
          Case{"{\"accounts\": [{\"email\": 5}]}", "not a state file"}}) {
        std::string path = dir.path() + "/broken.json";
        std::ofstream(path) << c.text;
        Service service(savedIn(path));
        std::string err = service.load();
        EXPECT_NE(err.find(path), std::string::npos) << c.text << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.text << ": " << err;
    }
    Service missing(savedIn(dir.path() + "/not-there-yet.json"));
    EXPECT_EQ(missing.load(), "");
}

}  // namespace
}  // namespace orvex::emulator
