/*
 * Checks how running time turns into charges, usage records and transactions, and what happens
 * when the balance runs out. The BillingTest fixture gives each test one funded account and
 * project on an emulator whose time comes from a FakeClock, so minutes and days pass only through
 * clock.advance. Tests spawn a VM, move the clock, freeze or thaw the VM, and then compare
 * balance, usage and transactions with amounts worked out from the tier's price per minute.
 */
#include <gtest/gtest.h>

#include "running_emulator.hpp"

namespace orvex::emulator {
namespace {

using nlohmann::json;

constexpr std::int64_t kNoonMarch10 = 1773144000;  // 2026-03-10T12:00:00Z

// The settings keep a reference to the clock, not a copy, so that a later advance reaches the
// emulator. The clock therefore has to outlive the emulator built from them.
ServiceSettings withClock(FakeClock& clock) {
    ServiceSettings settings;
    settings.clock = [&clock] { return clock.now(); };
    return settings;
}

class BillingTest : public ::testing::Test {
protected:
    // Gives the new VM's id, or an empty string if the reply has none. Tests that check a refusal
    // post the request themselves to see its status.
    std::string spawn(const json& body) {
        return emulator.post("/v1/me/project/" + project + "/spawn", body, key)
            .body.value("vm_id", "");
    }
    int act(const std::string& vm, const char* action) {
        return emulator.postText("/v1/me/vms/" + vm + "/" + action, "null", key).status;
    }
    double balance() { return emulator.get("/v1/me/balance", key).body.value("balance", -1.0); }
    HttpReply usage(const std::string& query = "") {
        return emulator.get("/v1/me/usage" + query, key);
    }
    HttpReply transactions(const std::string& query = "") {
        return emulator.get("/v1/me/balance/transactions" + query, key);
    }

    // Declaration order matters: the emulator needs the clock, the key needs the emulator, and the
    // project id needs the key. Destruction runs the other way, so the emulator is gone before the
    // clock it refers to.
    FakeClock clock{kNoonMarch10};
    RunningEmulator emulator{withClock(clock)};
    std::string key = emulator.newAccount("billing@example.com");
    std::string project = emulator.firstProjectId(key);
};

TEST_F(BillingTest, ChargesRunningTimeAtTheTierPrice) {
    std::string vm = spawn({{"tier", "micro"}});  // 0.02 OCU a minute
    clock.advance(300);
    // 300 seconds are 5 minutes at 0.02, so 0.1 is gone from the 100 of credit although the VM
    // still runs and nothing has been closed.
    EXPECT_NEAR(balance(), 99.9, 1e-9);
    HttpReply open = usage();
    ASSERT_EQ(open.body["count"], 1);
    EXPECT_EQ(open.body["records"][0]["tier_id"], "micro");
    EXPECT_EQ(open.body["records"][0]["start_time"], "2026-03-10T12:00:00Z");
    EXPECT_TRUE(open.body["records"][0]["end_time"].is_null());
    EXPECT_NEAR(open.body["records"][0].value("ocus", 0.0), 0.1, 1e-9);

    ASSERT_EQ(act(vm, "freeze"), 200);
    clock.advance(600);  // frozen time is free
    EXPECT_NEAR(balance(), 99.9, 1e-9);
    ASSERT_EQ(act(vm, "thaw"), 200);
    clock.advance(60);
    // One more minute after the thaw costs 0.02, which takes 99.9 to 99.88.
    EXPECT_NEAR(balance(), 99.88, 1e-9);
    ASSERT_EQ(emulator.del("/v1/me/vms/" + vm, key).status, 204);
    // A deleted VM must not go on costing, however much time passes.
    clock.advance(6000);
    EXPECT_NEAR(balance(), 99.88, 1e-9);

    HttpReply closed = usage();
    // Freezing ended the first record at 12:05 and thawing opened a second one at 12:15, so the
    // ten frozen minutes lie between two records. The total is 0.1 + 0.02.
    ASSERT_EQ(closed.body["count"], 2);
    EXPECT_EQ(closed.body["records"][0]["end_time"], "2026-03-10T12:05:00Z");
    EXPECT_EQ(closed.body["records"][1]["start_time"], "2026-03-10T12:15:00Z");
    EXPECT_EQ(closed.body["records"][1]["end_time"], "2026-03-10T12:16:00Z");
    EXPECT_NEAR(closed.body.value("total_ocus", 0.0), 0.12, 1e-9);

    // Every closed stretch is one debit; newest first, after the welcome credit.
    HttpReply booked = transactions();
    ASSERT_EQ(booked.body["count"], 3);
    const json& list = booked.body["transactions"];
    EXPECT_EQ(list[0]["type"], "debit");
    EXPECT_NEAR(list[0].value("amount", 0.0), 0.02, 1e-9);
    EXPECT_EQ(list[1]["type"], "debit");
    EXPECT_NEAR(list[1].value("amount", 0.0), 0.1, 1e-9);
    EXPECT_EQ(list[2]["type"], "credit");
    EXPECT_DOUBLE_EQ(list[2].value("amount", 0.0), 100.0);
}

TEST_F(BillingTest, RefusesSpawningOnceTheBalanceIsUsedUp) {
    ASSERT_FALSE(
        spawn({{"tier", "dev-plus"}}).empty());  // 0.16 OCU a minute: 100 OCU last 625 minutes
    // 624 minutes at 0.16 cost 99.84, which leaves 0.16. A balance that is small but above zero
    // still allows a spawn.
    clock.advance(624 * 60);
    EXPECT_NEAR(balance(), 0.16, 1e-9);
    EXPECT_EQ(emulator.post("/v1/me/project/" + project + "/spawn", json::object(), key).status,
              201);
    // The first VM alone costs 0.32 in these two minutes, twice what was left, so the balance
    // drops below zero.
    clock.advance(2 * 60);
    HttpReply refused = emulator.post("/v1/me/project/" + project + "/spawn", json::object(), key);
    EXPECT_EQ(refused.status, 402);
    EXPECT_EQ(refused.body.value("code", ""), "INSUFFICIENT_BALANCE");
    EXPECT_LT(balance(), 0.0);
}

// A frozen VM costs nothing; thawing it in debt would run the balance further down.
TEST_F(BillingTest, RefusesThawingOnceTheBalanceIsUsedUp) {
    std::string spender = spawn({{"tier", "dev-plus"}});
    std::string frozen = spawn({{"tier", "nano"}});
    ASSERT_EQ(act(frozen, "freeze"), 200);
    // 626 minutes at 0.16 are 100.16, more than the credit. Only the spender runs in this time,
    // and it is frozen next so that the debt stays fixed for the comparison at the end.
    clock.advance(626 * 60);
    ASSERT_EQ(act(spender, "freeze"), 200);
    double owed = balance();
    ASSERT_LT(owed, 0.0);

    HttpReply spawnRefused =
        emulator.post("/v1/me/project/" + project + "/spawn", json::object(), key);
    HttpReply thawRefused = emulator.postText("/v1/me/vms/" + frozen + "/thaw", "null", key);
    EXPECT_EQ(thawRefused.status, 402);
    EXPECT_EQ(thawRefused.body.value("code", ""), "INSUFFICIENT_BALANCE");
    // Both refusals share one body, so a client can handle them alike.
    EXPECT_EQ(thawRefused.body, spawnRefused.body);
    EXPECT_EQ(emulator.get("/v1/me/vms/" + frozen, key).body["state"], "frozen");
    // If the refused thaw had started the VM after all, this hour would deepen the debt and a
    // third usage record would appear.
    clock.advance(3600);
    EXPECT_DOUBLE_EQ(balance(), owed);
    EXPECT_EQ(usage().body["count"], 2);
}

TEST_F(BillingTest, TransactionsPageNewestFirst) {
    std::string vm = spawn(json::object());
    // Each round closes one minute of running time and so books one debit. Three debits and the
    // welcome credit make the four transactions expected below.
    for (int i = 0; i < 3; ++i) {
        clock.advance(60);
        ASSERT_EQ(act(vm, "freeze"), 200);
        ASSERT_EQ(act(vm, "thaw"), 200);
    }
    HttpReply all = transactions("?limit=100&offset=0");
    ASSERT_EQ(all.body["count"], 4);
    HttpReply page = transactions("?limit=2&offset=1");
    // The count is that of all transactions, not of the page; the page holds entries 1 and 2 of
    // the full list.
    EXPECT_EQ(page.body["count"], 4);
    ASSERT_EQ(page.body["transactions"].size(), 2u);
    EXPECT_EQ(page.body["transactions"][0], all.body["transactions"][1]);
    EXPECT_EQ(page.body["transactions"][1], all.body["transactions"][2]);
    // An offset past the end gives an empty page, not an error.
    EXPECT_EQ(transactions("?offset=9").body["transactions"].size(), 0u);
    // Limits just outside 1 to 100, negative numbers, and values that are not whole numbers are
    // refused rather than adjusted.
    for (const char* query : {"?limit=0", "?limit=101", "?limit=-1", "?limit=ten", "?offset=-1",
                              "?limit=", "?offset=1.5"}) {
        HttpReply bad = transactions(query);
        EXPECT_EQ(bad.status, 400) << query;
        EXPECT_EQ(bad.body.value("code", ""), "VALIDATION_ERROR") << query;
    }
}

TEST_F(BillingTest, UsageKeepsTheRecordsThatOverlapTheDays) {
    std::string vm = spawn({{"tier", "micro"}});
    clock.advance(3600);
    ASSERT_EQ(act(vm, "freeze"), 200);  // 2026-03-10 12:00 to 13:00
    clock.advance(86400);
    ASSERT_EQ(act(vm, "thaw"), 200);  // 2026-03-11 from 13:00, still running
    clock.advance(60);
    struct Case {
        const char* query;
        std::size_t count;
    };
    // Both days count in full, so until=2026-03-10 keeps the record that starts at noon that day.
    // The record still running counts from its start on the 11th. A range whose end comes before
    // its start is valid and simply empty.
    for (const Case& c :
         {Case{"", 2}, Case{"?since=2026-03-10", 2}, Case{"?since=2026-03-11", 1},
          Case{"?until=2026-03-10", 1}, Case{"?since=2026-03-10&until=2026-03-10", 1},
          Case{"?until=2026-03-11", 2}, Case{"?since=2026-03-12", 0}, Case{"?until=2026-03-09", 0},
          Case{"?since=2026-03-11&until=2026-03-10", 0}, Case{"?since=2024-02-29", 2}}) {
        HttpReply reply = usage(c.query);
        ASSERT_EQ(reply.status, 200) << c.query;
        EXPECT_EQ(reply.body["count"], c.count) << c.query;
        EXPECT_EQ(reply.body["records"].size(), c.count) << c.query;
    }
    // One hour of micro is 60 times 0.02, or 1.2. The total covers only the records kept by the
    // filter, so the second day alone gives 0.02.
    EXPECT_NEAR(usage("?until=2026-03-10").body.value("total_ocus", 0.0), 1.2, 1e-9);
    EXPECT_NEAR(usage("?since=2026-03-11").body.value("total_ocus", 0.0), 0.02, 1e-9);
}

TEST_F(BillingTest, UsageRefusesDatesThatDoNotExist) {
    // Covers days missing from the calendar (2100 is no leap year), months and days without a
    // leading zero, empty or worded values, and a full timestamp where a plain day is expected.
    for (const char* query :
         {"?since=2026-02-29", "?since=2023-02-29", "?until=2100-02-29", "?since=2026-3-1",
          "?until=2026-04-31", "?since=", "?until=yesterday", "?since=2026-03-10T00:00:00Z"}) {
        HttpReply reply = usage(query);
        EXPECT_EQ(reply.status, 400) << query;
        EXPECT_EQ(reply.body.value("code", ""), "VALIDATION_ERROR") << query;
    }
    EXPECT_EQ(usage("?since=2028-02-29").status, 200);
}

}  // namespace
}  // namespace orvex::emulator
