/*
 * Checks the catalogue of blueprints and tiers by direct calls, then drives a running emulator
 * over HTTP to pin down how VMs and projects behave. The HTTP tests share a fixture that supplies
 * an emulator, an account key and that account's first project, and GoogleTest builds it afresh
 * for each test, so counts start from zero. Most checks send a request, compare status and error
 * code, and then read the VM or the list again to see what really changed. Within a test the order
 * of requests matters, because later steps build on the VMs and projects left by earlier ones.
 */
#include <gtest/gtest.h>

#include <regex>

#include "catalogue.hpp"
#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

// Pins the tier chosen when a spawn names only a blueprint. SpawnFillsInBlueprintAndTier sees the
// same choices over HTTP, with their memory: python-agent gets small with 1024 MB, opencode gets
// dev with 2048 MB.
TEST(Catalogue, DefaultTierIsTheSmallestHoldingTheRecommendedMemory) {
    struct Case {
        const char* blueprint;
        const char* tier;
    };
    for (const Case& c :
         {Case{"base", "nano"}, Case{"python-agent", "small"}, Case{"claude-native", "dev"},
          Case{"opencode", "dev"}, Case{"ubuntu-dev", "small"}}) {
        const Blueprint* b = findBlueprint(c.blueprint);
        // Fatal on purpose: the next line dereferences the pointer, which is null for an unknown
        // blueprint.
        ASSERT_NE(b, nullptr) << c.blueprint;
        EXPECT_EQ(defaultTierFor(*b).id, c.tier) << c.blueprint;
    }
    // An unknown name yields null and not some default entry, so callers have to test the pointer.
    EXPECT_EQ(findBlueprint("windows"), nullptr);
    EXPECT_EQ(findTier("huge"), nullptr);
}

// The order of the tier table is part of what is tested: entry i must be case i, with the price
// doubling from 0.01 to 0.16 and memory strictly rising.
TEST(Catalogue, TiersGrowInSizeAndPrice) {
    struct Case {
        const char* id;
        double price;
    };
    const auto& all = tiers();
    // Must stop the test on a mismatch, since the loop below indexes the table once for each of
    // the five cases.
    ASSERT_EQ(all.size(), 5u);
    std::size_t i = 0;
    for (const Case& c : {Case{"nano", 0.01}, Case{"micro", 0.02}, Case{"small", 0.04},
                          Case{"dev", 0.08}, Case{"dev-plus", 0.16}}) {
        EXPECT_EQ(all[i].id, c.id);
        EXPECT_DOUBLE_EQ(all[i].pricePerMin, c.price);
        // The first tier has no smaller neighbour to compare with.
        if (i > 0) {
            EXPECT_GT(all[i].memoryMB, all[i - 1].memoryMB);
        }
        ++i;
    }
}

class VmsTest : public ::testing::Test {
protected:
    HttpReply spawn(const json& body) {
        return emulator.post("/v1/me/project/" + project + "/spawn", body, key);
    }
    HttpReply vm(const std::string& id) { return emulator.get("/v1/me/vms/" + id, key); }

    // Members are initialised in the order declared, and each needs the one before: the account is
    // made on the emulator, and the project is looked up with the account's key. Reordering them
    // would use an object before it exists.
    RunningEmulator emulator;
    std::string key = emulator.newAccount("vms@example.com");
    std::string project = emulator.firstProjectId(key);
};

// Either field may be left out. No blueprint means base, and no tier means the blueprint's
// default, while a tier that is given wins: python-agent alone gets 1024 MB, but with dev-plus it
// gets 4096 MB. A null body counts the same as an empty object.
TEST_F(VmsTest, SpawnFillsInBlueprintAndTier) {
    struct Case {
        json body;
        const char* blueprint;
        const char* tier;
        int memoryMB;
    };
    for (const Case& c :
         {Case{json(), "base", "nano", 128}, Case{json::object(), "base", "nano", 128},
          Case{{{"blueprint", "python-agent"}}, "python-agent", "small", 1024},
          Case{{{"blueprint", "claude-native"}}, "claude-native", "dev", 2048},
          Case{{{"blueprint", "opencode"}}, "opencode", "dev", 2048},
          Case{{{"tier", "nano"}}, "base", "nano", 128},
          Case{{{"blueprint", "python-agent"}, {"tier", "dev-plus"}},
               "python-agent",
               "dev-plus",
               4096}}) {
        HttpReply spawned = spawn(c.body);
        ASSERT_EQ(spawned.status, 201) << c.body.dump() << " " << spawned.text;
        std::string id = spawned.body.value("vm_id", "");
        // regex_match has to cover the whole string, so this accepts just lower-case hex in groups
        // of 8-4-4-4-12, with nothing before or after.
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")))
            << id;
        HttpReply shown = vm(id);
        EXPECT_EQ(shown.body["blueprint"], c.blueprint) << c.body.dump();
        EXPECT_EQ(shown.body["tier"], c.tier) << c.body.dump();
        EXPECT_EQ(shown.body["memory_mb"], c.memoryMB) << c.body.dump();
        EXPECT_EQ(shown.body["state"], "running");
        // Each case cleans up its VM, so the next one starts with an empty project.
        EXPECT_EQ(emulator.del("/v1/me/vms/" + id, key).status, 204);
    }
}

TEST_F(VmsTest, SpawnRefusesUnknownOrTooSmallChoices) {
    // nlohmann::json turns a braced list of pairs that start with a string into an object. The
    // last two bodies name known choices that do not fit together: python-agent defaults to small,
    // so nano is too little, and claude-native defaults to dev, so small is.
    for (const json& body : {json{{"blueprint", "windows"}}, json{{"tier", "huge"}},
                             json{{"blueprint", "python-agent"}, {"tier", "nano"}},
                             json{{"blueprint", "claude-native"}, {"tier", "small"}}}) {
        HttpReply reply = spawn(body);
        EXPECT_EQ(reply.status, 400) << body.dump();
        EXPECT_EQ(reply.body.value("code", ""), "VALIDATION_ERROR") << body.dump();
    }
    // One count after all four requests shows that no refusal left a VM behind.
    EXPECT_EQ(emulator.get("/v1/me/vms", key).body["count"], 0);
}

TEST_F(VmsTest, QuotaCountsEveryVmOfTheProject) {
    HttpReply created =
        emulator.post("/v1/me/project", {{"name", "small"}, {"quota_max_vms", 2}}, key);
    ASSERT_EQ(created.status, 201) << created.text;
    std::string small = created.body.value("id", "");
    std::string spawnPath = "/v1/me/project/" + small + "/spawn";
    std::string batchPath = "/v1/me/project/" + small + "/spawn-batch";

    // A batch larger than the room left is refused whole, creating nothing.
    HttpReply batch = emulator.post(batchPath, {{"count", 3}, {"swarm_name", "too-many"}}, key);
    EXPECT_EQ(batch.status, 403);
    EXPECT_EQ(batch.body.value("code", ""), "QUOTA_EXCEEDED");
    EXPECT_EQ(emulator.get("/v1/me/vms", key).body["count"], 0);

    // A single spawn and a batch of one together fill the quota of 2, which shows that both routes
    // draw on the same allowance. The third VM is then one too many.
    ASSERT_EQ(emulator.post(spawnPath, json::object(), key).status, 201);
    ASSERT_EQ(emulator.post(batchPath, {{"count", 1}, {"swarm_name", "one"}}, key).status, 201);
    HttpReply third = emulator.post(spawnPath, json::object(), key);
    EXPECT_EQ(third.status, 403);
    EXPECT_EQ(third.body.value("code", ""), "QUOTA_EXCEEDED");
    EXPECT_FALSE(third.body.value("error", "").empty());
    EXPECT_EQ(emulator.get("/v1/me/vms", key).body["count"], 2);
    // Other projects keep their own room.
    EXPECT_EQ(spawn(json::object()).status, 201);
}

// Tries both sides of each limit: 0 and 101 are refused, 1 and 100 accepted. The quota is built
// into the name so that no request fails merely because its name is taken.
TEST_F(VmsTest, ProjectQuotaMustBeFromOneToAHundred) {
    for (int quota : {0, -1, 101}) {
        HttpReply reply =
            emulator.post("/v1/me/project",
                          {{"name", "q" + std::to_string(quota)}, {"quota_max_vms", quota}}, key);
        EXPECT_EQ(reply.status, 400) << quota;
    }
    for (int quota : {1, 100}) {
        HttpReply reply =
            emulator.post("/v1/me/project",
                          {{"name", "q" + std::to_string(quota)}, {"quota_max_vms", quota}}, key);
        EXPECT_EQ(reply.status, 201) << quota;
        EXPECT_EQ(reply.body["quota_max_vms"], quota);
    }
    // Relies on the loop above having created "q1" already.
    EXPECT_EQ(emulator.post("/v1/me/project", {{"name", "q1"}}, key).body.value("code", ""),
              "ALREADY_EXISTS");
}

// The steps run in order on one VM, each starting from the state the last one left. For a refused
// step, the expected state is therefore the unchanged one: the second freeze answers 409 and the
// VM stays frozen.
TEST_F(VmsTest, FreezeAndThawOnlyFromTheRightState) {
    std::string id = spawn(json::object()).body.value("vm_id", "");
    std::string base = "/v1/me/vms/" + id;
    struct Step {
        const char* action;
        int status;
        const char* state;  // the VM's state afterwards
    };
    for (const Step& s : {Step{"thaw", 409, "running"}, Step{"freeze", 200, "frozen"},
                          Step{"freeze", 409, "frozen"}, Step{"thaw", 200, "running"},
                          Step{"thaw", 409, "running"}}) {
        HttpReply reply = emulator.postText(base + "/" + s.action, "null", key);
        EXPECT_EQ(reply.status, s.status) << s.action;
        if (s.status == 409) {
            EXPECT_EQ(reply.body.value("code", ""), "INVALID_STATE") << s.action;
            EXPECT_NE(reply.body.value("error", "").find(id), std::string::npos) << reply.text;
        } else {
            EXPECT_EQ(reply.body["state"], s.state);
        }
        // Reads the state back with a separate request, so a refusal that still changed the VM
        // would be noticed.
        EXPECT_EQ(vm(id).body["state"], s.state) << s.action;
    }
}

// Another account's key gets 404 on every route tried here, the same status as for a name that
// matches no project.
TEST_F(VmsTest, OtherAccountsSeeNothing) {
    std::string id = spawn(json::object()).body.value("vm_id", "");
    std::string other = emulator.newAccount("other@example.com");
    EXPECT_EQ(emulator.get("/v1/me/vms/" + id, other).status, 404);
    EXPECT_EQ(emulator.postText("/v1/me/vms/" + id + "/freeze", "null", other).status, 404);
    EXPECT_EQ(emulator.del("/v1/me/vms/" + id, other).status, 404);
    EXPECT_EQ(emulator.post("/v1/me/project/" + project + "/spawn", json::object(), other).status,
              404);
    EXPECT_EQ(emulator.get("/v1/me/vms", other).body["count"], 0);
    // The owner still finds the VM, so the other account's delete had no effect.
    EXPECT_EQ(vm(id).status, 200);
}

// Clients send a project name as typed where the path takes an ID (swarm spawn --project prod).
TEST_F(VmsTest, ProjectsAreFoundByNameWhereAnIdIsExpected) {
    std::string prod =
        emulator.post("/v1/me/project", {{"name", "prod"}}, key).body.value("id", "");
    ASSERT_FALSE(prod.empty());
    HttpReply batch =
        emulator.post("/v1/me/project/prod/spawn-batch", {{"count", 2}, {"swarm_name", "s"}}, key);
    ASSERT_EQ(batch.status, 201) << batch.text;
    for (const json& id : batch.body["vm_ids"]) {
        EXPECT_EQ(vm(id.get<std::string>()).body["project_id"], prod);
    }
    HttpReply single = emulator.post("/v1/me/project/prod/spawn", json::object(), key);
    ASSERT_EQ(single.status, 201) << single.text;
    EXPECT_EQ(single.body["project_id"], prod);
    EXPECT_EQ(emulator.get("/v1/projects/prod/keys", key).status, 200);

    // An ID wins over a project that bears it as its name.
    ASSERT_EQ(emulator.post("/v1/me/project", {{"name", prod}}, key).status, 201);
    // Two projects now match this text, one by ID and one by name; the reply must carry the ID of
    // the first.
    EXPECT_EQ(
        emulator.post("/v1/me/project/" + prod + "/spawn", json::object(), key).body["project_id"],
        prod);

    // Names match exactly, and only the caller's own.
    std::string other = emulator.newAccount("named@example.com");
    ASSERT_EQ(emulator.post("/v1/me/project", {{"name", "staging"}}, other).status, 201);
    // One name differs in case, one is a mere prefix, and one exists but belongs to the other
    // account.
    for (const char* name : {"Prod", "pro", "staging"}) {
        HttpReply reply =
            emulator.post(std::string("/v1/me/project/") + name + "/spawn", json::object(), key);
        EXPECT_EQ(reply.status, 404) << name;
    }
}

// Two separate rules give the same 409 and INVALID_STATE, so they are met one at a time: first the
// project holds a VM, then it is empty but the account's last. Once a spare exists, the same
// delete succeeds.
TEST_F(VmsTest, ProjectsWithVmsOrTheLastOneStay) {
    std::string id = spawn(json::object()).body.value("vm_id", "");
    HttpReply busy = emulator.del("/v1/me/project/" + project, key);
    EXPECT_EQ(busy.status, 409);
    EXPECT_EQ(busy.body.value("code", ""), "INVALID_STATE");
    ASSERT_EQ(emulator.del("/v1/me/vms/" + id, key).status, 204);
    HttpReply last = emulator.del("/v1/me/project/" + project, key);
    EXPECT_EQ(last.status, 409);
    EXPECT_EQ(last.body.value("code", ""), "INVALID_STATE");
    std::string spare =
        emulator.post("/v1/me/project", {{"name", "spare"}}, key).body.value("id", "");
    EXPECT_EQ(emulator.del("/v1/me/project/" + project, key).status, 204);
    EXPECT_EQ(emulator.get("/v1/me/projects", key).body["projects"][0]["id"], spare);
}

}  // namespace
}  // namespace orvex::emulator
