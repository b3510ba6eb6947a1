#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

constexpr int kThreads = 16;
constexpr int kRounds = 12;
constexpr int kQuota = 10;

// What the clients saw, gathered from all their threads.
struct Tally {
    std::mutex mu;
    std::set<std::string> created;
    std::set<std::string> deleted;
    std::atomic<int> overQuota{0};
    std::atomic<int> unexpected{0};
    std::atomic<int> refusedForQuota{0};

    void add(std::set<std::string>& to, const std::vector<std::string>& ids) {
        std::lock_guard lock(mu);
        to.insert(ids.begin(), ids.end());
    }
};

std::set<std::string> idsOf(const json& list, const char* member) {
    std::set<std::string> ids;
    for (const auto& item : list) {
        ids.insert(item.value(member, ""));
    }
    return ids;
}

// Spawns one VM or a batch of two, lists, and deletes every other round what it made.
void useSharedProject(RunningEmulator& emulator, const std::string& key, const std::string& project,
                      int thread, Tally& tally) {
    std::vector<std::string> mine;
    for (int round = 0; round < kRounds; ++round) {
        HttpReply made =
            (round + thread) % 3 == 0
                ? emulator.post("/v1/me/project/" + project + "/spawn-batch",
                                {{"count", 2}, {"swarm_name", "s" + std::to_string(thread)}}, key)
                : emulator.post("/v1/me/project/" + project + "/spawn", json::object(), key);
        if (made.status == 201) {
            std::vector<std::string> ids =
                made.body.contains("vm_ids")
                    ? made.body.value("vm_ids", std::vector<std::string>{})
                    : std::vector<std::string>{made.body.value("vm_id", "")};
            tally.add(tally.created, ids);
            mine.insert(mine.end(), ids.begin(), ids.end());
        } else if (made.status == 403 && made.body.value("code", "") == "QUOTA_EXCEEDED") {
            ++tally.refusedForQuota;
        } else {
            ++tally.unexpected;
        }
        HttpReply list = emulator.get("/v1/me/vms", key);
        if (list.status != 200 || list.body["vms"].size() != list.body.value("count", 0u)) {
            ++tally.unexpected;
        } else if (list.body.value("count", 0) > kQuota) {
            ++tally.overQuota;
        }
        if (round % 2 == 1 && !mine.empty()) {
            std::string id = mine.back();
            mine.pop_back();
            if (emulator.del("/v1/me/vms/" + id, key).status == 204) {
                tally.add(tally.deleted, {id});
            } else {
                ++tally.unexpected;
            }
        }
    }
}

// New accounts made while the others work: each must come out whole, with its own project.
void signUp(RunningEmulator& emulator, int thread, Tally& tally) {
    for (int i = 0; i < 2; ++i) {
        std::string key = emulator.newAccount("user-" + std::to_string(thread) + "-" +
                                              std::to_string(i) + "@example.com");
        HttpReply projects = emulator.get("/v1/me/projects", key);
        HttpReply vms = emulator.get("/v1/me/vms", key);
        if (key.empty() || projects.body.value("count", 0) != 1 ||
            vms.body.value("count", -1) != 0) {
            ++tally.unexpected;
        }
    }
}

TEST(Stress, ManyClientsAtOnceLeaveAConsistentState) {
    RunningEmulator emulator;
    std::string key = emulator.newAccount("shared@example.com");
    std::string project = emulator.firstProjectId(key);
    Tally tally;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            if (t % 4 == 0) {
                signUp(emulator, t, tally);
            } else {
                useSharedProject(emulator, key, project, t, tally);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(tally.unexpected.load(), 0);
    EXPECT_EQ(tally.overQuota.load(), 0);

    // No VM lost and none made up: what stands is what was made and not deleted.
    std::set<std::string> expected;
    std::set_difference(tally.created.begin(), tally.created.end(), tally.deleted.begin(),
                        tally.deleted.end(), std::inserter(expected, expected.end()));
    HttpReply list = emulator.get("/v1/me/vms", key);
    EXPECT_EQ(idsOf(list.body["vms"], "id"), expected);
    EXPECT_LE(expected.size(), static_cast<std::size_t>(kQuota));

    // Each standing VM runs on exactly one open usage record, and each deletion closed one.
    HttpReply usage = emulator.get("/v1/me/usage", key);
    std::multiset<std::string> open;
    for (const auto& r : usage.body["records"]) {
        if (r["end_time"].is_null()) {
            open.insert(r.value("vm_id", ""));
        }
    }
    EXPECT_EQ(std::set<std::string>(open.begin(), open.end()), expected);
    EXPECT_EQ(open.size(), expected.size());
    EXPECT_EQ(usage.body["count"], tally.created.size());
    HttpReply booked = emulator.get("/v1/me/balance/transactions?limit=1", key);
    EXPECT_EQ(booked.body["count"], 1 + tally.deleted.size());
}

}  // namespace
}  // namespace orvex::emulator
