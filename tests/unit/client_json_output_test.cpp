/*
 * Pins the exact text of the JSON that the client sends and prints. Request bodies go through
 * encodeBody and come out compact, while reply records go through writeJSON and come out indented
 * by two spaces with a newline at the end. Two small helpers turn a record into a string, and the
 * tests compare it with a full literal, so member order, left-out members and whitespace all
 * count. The tests share no state, and the last ones cover numbers JSON has no form for and a
 * document of more than 300,000 bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "client/json_body.hpp"
#include "client/json_decode.hpp"
#include "client/json_fields.hpp"
#include "client/json_output.hpp"
#include "client/records/catalogue.hpp"
#include "client/records/swarm.hpp"
#include "client_json_testutil.hpp"
#include "json/writer.hpp"

namespace orvex::client {
namespace {

// Uses EXPECT rather than ASSERT because ASSERT can only return from a void function. A failed
// encoding is reported here with its message and then yields "", which matches no expected body,
// so the caller's comparison fails too.
template <class R>
std::string body(const R& opts) {
    auto r = encodeBody(opts);
    EXPECT_TRUE(r.has_value()) << r.error().message();
    return r.value_or("");
}

// Goes through a stream because that is what writeJSON takes. On failure it returns "" and not
// whatever the stream may hold, so a partial document is never compared.
template <class R>
std::string document(const R& record) {
    std::ostringstream out;
    auto r = writeJSON(out, record);
    EXPECT_TRUE(r.has_value()) << r.error().message();
    return r ? out.str() : "";
}

// A BodyMap has no field list to set the order, so the keys are sorted: {"password", "email"} goes
// out with email first. Empty strings stay in, unlike some empty record fields, and an empty map
// is still an object.
TEST(ClientRecordsEncode, MapBodiesGoOutCompactWithSortedKeys) {
    struct Case {
        BodyMap members;
        std::string want;
    };
    // The smallest int64_t is spelled as -9223372036854775807 - 1 because 9223372036854775808 does
    // not fit the signed type before the minus is applied.
    const Case cases[] = {
        {{}, "{}"},
        {{{"password", ""}, {"email", "a@b.c"}}, R"({"email":"a@b.c","password":""})"},
        {{{"new_password", "n"}, {"email", "e"}, {"code", "c"}},
         R"({"code":"c","email":"e","new_password":"n"})"},
        {{{"quota_max_vms", int64_t{5}}, {"name", "web"}}, R"({"name":"web","quota_max_vms":5})"},
        {{{"tier", "dev"}, {"blueprint", "base"}}, R"({"blueprint":"base","tier":"dev"})"},
        {{{"public_key", "ssh-ed25519 AAAA"}, {"name", "me"}},
         R"({"name":"me","public_key":"ssh-ed25519 AAAA"})"},
        {{{"n", int64_t{-9223372036854775807 - 1}}}, R"({"n":-9223372036854775808})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeBody(c.members), c.want);
    }
}

TEST(ClientRecordsEncode, StringsAreEscapedSafeForHtml) {
    struct Case {
        std::string in;
        std::string want;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {"<a href='x'>&amp;</a>", R"("\u003ca href='x'\u003e\u0026amp;\u003c/a\u003e")"},
        {"line\nnext\r\ttab", R"("line\nnext\r\ttab")"},
        {std::string("nul\0bell\x07", 9), R"("nul\u0000bell\u0007")"},
        {"sep\u2028para\u2029", R"("sep\u2028para\u2029")"},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
        {"bad\xff\xc3(", R"("bad\ufffd\ufffd(")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeBody({{"k", c.in}}), R"({"k":)" + c.want + "}") << c.in;
    }
    // The same escaping has to hold for records, which are encoded from their field list and not
    // from a map. The timeout and parallel members are unset here and so do not appear.
    SwarmRunOptions run{.Command = "a && b > c", .SSHPrivateKey = "-----BEGIN KEY-----\n"};
    EXPECT_EQ(
        body(run),
        R"({"command":"a \u0026\u0026 b \u003e c","ssh_private_key":"-----BEGIN KEY-----\n"})");
}

// Records keep the order of their fields, so count comes before blueprint_id, where a map would
// sort them the other way. Only an empty blueprint_id is left out: the last row still sends a
// count of 0 and two empty strings.
TEST(ClientRecordsEncode, SpawnBatchOptionsInFieldOrder) {
    struct Case {
        SpawnBatchOptions opts;
        std::string want;
    };
    const Case cases[] = {
        {{3, "base", "small", "build"},
         R"({"count":3,"blueprint_id":"base","flavor_id":"small","swarm_name":"build"})"},
        {{3, "", "small", "build"}, R"({"count":3,"flavor_id":"small","swarm_name":"build"})"},
        {{0, "", "", ""}, R"({"count":0,"flavor_id":"","swarm_name":""})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(body(c.opts), c.want);
    }
}

// The timeout is dropped when it equals zero, not when it is below one, so -5 is still sent. An
// empty command or key is sent as "".
TEST(ClientRecordsEncode, SwarmRunOptionsLeaveOutZeroTimeoutAndFalseParallel) {
    struct Case {
        SwarmRunOptions opts;
        std::string want;
    };
    const Case cases[] = {
        {{"npm test", 300, true, "KEY"},
         R"({"command":"npm test","timeout_seconds":300,"parallel":true,"ssh_private_key":"KEY"})"},
        {{"npm test", 0, false, "KEY"}, R"({"command":"npm test","ssh_private_key":"KEY"})"},
        {{"x", -5, false, ""}, R"({"command":"x","timeout_seconds":-5,"ssh_private_key":""})"},
        {{"", 0, true, ""}, R"({"command":"","parallel":true,"ssh_private_key":""})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(body(c.opts), c.want);
    }
}

// Inputs tells no list from an empty one: {} leaves it unset and gives null, while an empty vector
// gives []. An item is sent as it stands, so "a,b" stays one input and "" is kept.
TEST(ClientRecordsEncode, ScatterOptionsSendInputsAsNullOnlyWithoutAList) {
    struct Case {
        ScatterOptions opts;
        std::string want;
    };
    const Case cases[] = {
        {{"p $INPUT", std::vector<std::string>{"a,b", ""}, 600, "K"},
         R"({"command":"p $INPUT","inputs":["a,b",""],"timeout_seconds":600,"ssh_private_key":"K"})"},
        {{"p", {}, 0, "K"}, R"({"command":"p","inputs":null,"ssh_private_key":"K"})"},
        {{"p", std::vector<std::string>{}, 0, "K"},
         R"({"command":"p","inputs":[],"ssh_private_key":"K"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(body(c.opts), c.want);
    }
}

TEST(ClientRecordsEncode, NullBodyIsFourBytes) { EXPECT_EQ(kNullBody, "null"); }

// A list that was never set prints as null and an empty one as [] on the same line; only a list
// with items is spread over lines. A default SwarmResponse still prints all five members with
// their zero values.
TEST(ClientRecordsOutput, SwarmListAndSwarmDocuments) {
    EXPECT_EQ(document(ListSwarmsResponse{}), "{\n  \"swarms\": null,\n  \"count\": 0\n}\n");
    EXPECT_EQ(document(ListSwarmsResponse{std::vector<SwarmResponse>{}, 0}),
              "{\n  \"swarms\": [],\n  \"count\": 0\n}\n");
    EXPECT_EQ(document(ListSwarmsResponse{
                  std::vector<SwarmResponse>{{"sw1", "a<b", 2, "active", ""}}, 1}),
              R"({
  "swarms": [
    {
      "id": "sw1",
      "name": "a\u003cb",
      "vm_count": 2,
      "status": "active",
      "created_at": ""
    }
  ],
  "count": 1
}
)");
    EXPECT_EQ(document(SwarmResponse{}),
              "{\n  \"id\": \"\",\n  \"name\": \"\",\n  \"vm_count\": 0,\n  \"status\": \"\",\n"
              "  \"created_at\": \"\"\n}\n");
}

TEST(ClientRecordsOutput, JobStatusLeavesOutEmptyCreatedAtAndAbsentCompletedAt) {
    // The three numbers are vm_count, completed and failed, in that order. The failed count of 0
    // is printed, so a zero alone does not drop a member.
    JobStatusResponse job{"j1", "sw1", "make", "running", 3, 1, 0, "", std::nullopt};
    EXPECT_EQ(document(job), R"({
  "id": "j1",
  "swarm_id": "sw1",
  "command": "make",
  "status": "running",
  "vm_count": 3,
  "completed": 1,
  "failed": 0
}
)");
    job.CreatedAt = "c";
    job.CompletedAt = "";  // present though empty: still written
    EXPECT_EQ(document(job), R"({
  "id": "j1",
  "swarm_id": "sw1",
  "command": "make",
  "status": "running",
  "vm_count": 3,
  "completed": 1,
  "failed": 0,
  "created_at": "c",
  "completed_at": ""
}
)");
}

// Only input disappears when empty. The first item keeps its empty stderr and its exit code of 0,
// so a reader can tell success from a missing result.
TEST(ClientRecordsOutput, JobResultsLeaveOutEmptyInputs) {
    JobResultsResponse results{"j1",
                               std::vector<JobResultItem>{{"vm1", "", 0, "ok\n", "", 15},
                                                          {"vm2", "in.json", -1, "", "boom", 9}}};
    EXPECT_EQ(document(results), R"({
  "job_id": "j1",
  "results": [
    {
      "vm_id": "vm1",
      "exit_code": 0,
      "stdout": "ok\n",
      "stderr": "",
      "duration_ms": 15
    },
    {
      "vm_id": "vm2",
      "input": "in.json",
      "exit_code": -1,
      "stdout": "",
      "stderr": "boom",
      "duration_ms": 9
    }
  ]
}
)");
    EXPECT_EQ(document(JobResultsResponse{"j2", {}}),
              "{\n  \"job_id\": \"j2\",\n  \"results\": null\n}\n");
    EXPECT_EQ(
        document(JobResultItem{"vm3", "x", 1, "", "", 0}),
        "{\n  \"vm_id\": \"vm3\",\n  \"input\": \"x\",\n  \"exit_code\": 1,\n  \"stdout\": \"\",\n"
        "  \"stderr\": \"\",\n  \"duration_ms\": 0\n}\n");
}

// Numbers take the shortest form that reads back the same: 0.1 stays 0.1, 100 has no fraction,
// 1e21 gets a signed exponent and 1e-7 has no padded one. The end time goes by presence, so
// nullopt drops the member.
TEST(ClientRecordsOutput, UsageWithShortestFloatsAndRunningVMsWithoutEndTime) {
    ListUsageResponse usage{
        std::vector<UsageRecordResponse>{{"r1", "p1", "vm1", "nano", "s", "e", 0.1},
                                         {"r2", "p1", "vm2", "nano", "s", std::nullopt, 100}},
        2, 1e21};
    EXPECT_EQ(document(usage), R"({
  "records": [
    {
      "id": "r1",
      "project_id": "p1",
      "vm_id": "vm1",
      "tier_id": "nano",
      "start_time": "s",
      "end_time": "e",
      "ocus": 0.1
    },
    {
      "id": "r2",
      "project_id": "p1",
      "vm_id": "vm2",
      "tier_id": "nano",
      "start_time": "s",
      "ocus": 100
    }
  ],
  "count": 2,
  "total_ocus": 1e+21
}
)");
    EXPECT_EQ(document(ListUsageResponse{{}, 0, 1e-7}),
              "{\n  \"records\": null,\n  \"count\": 0,\n  \"total_ocus\": 1e-7\n}\n");
    EXPECT_EQ(
        document(UsageRecordResponse{.OCUs = 12.5}),
        "{\n  \"id\": \"\",\n  \"project_id\": \"\",\n  \"vm_id\": \"\",\n  \"tier_id\": \"\",\n"
        "  \"start_time\": \"\",\n  \"ocus\": 12.5\n}\n");
}

// The output follows the record and not the reply: members come in field order, extra and page are
// gone, a null end_time is absent, and the missing project_id and tier_id print as "".
TEST(ClientRecordsOutput, AReplyIsWrittenBackAsDecodedWithoutUnknownMembers) {
    const auto usage = decodeJSON<ListUsageResponse>(
        R"({"total_ocus":3.75,"records":[{"ocus":3.75,"vm_id":"vm1","extra":[1],"end_time":null,)"
        R"("id":"r1","start_time":"2026-01-01T00:00:00Z"}],"count":1,"page":{"next":null}})");
    ASSERT_TRUE(usage) << usage.error().message();
    EXPECT_EQ(document(*usage), R"({
  "records": [
    {
      "id": "r1",
      "project_id": "",
      "vm_id": "vm1",
      "tier_id": "",
      "start_time": "2026-01-01T00:00:00Z",
      "ocus": 3.75
    }
  ],
  "count": 1,
  "total_ocus": 3.75
}
)");
    // The empty list must survive the round trip as [] and not turn into null; the total missing
    // from the reply prints as 0.
    const auto empty = decodeJSON<ListUsageResponse>(R"({"records":[],"count":0})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(document(*empty), "{\n  \"records\": [],\n  \"count\": 0,\n  \"total_ocus\": 0\n}\n");
}

TEST(ClientRecordsOutput, NumbersJsonCannotHoldFail) {
    std::ostringstream small;
    const auto r = writeJSON(small, ListUsageResponse{{}, 0, std::nan("")});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "json: unsupported value: NaN");

    // Written to a stream, the document fails before any of it is written.
    std::vector<UsageRecordResponse> many(5000, UsageRecordResponse{.ID = "r", .OCUs = 1});
    // Only the last of the 5000 records is bad, so a writer that sent pieces as it went would
    // already have put text into the stream.
    many.back().OCUs = -INFINITY;
    std::ostringstream out;
    const auto streamed = writeJSON(out, ListUsageResponse{many, 5000, 1});
    ASSERT_FALSE(streamed);
    EXPECT_EQ(streamed.error().message(), "json: unsupported value: -Inf");
    EXPECT_EQ(out.str(), "");
}

// A document far larger than the pieces it goes out in comes out as the writer makes it
// when it holds the whole document.
TEST(ClientRecordsOutput, AStreamedDocumentIsTheSameDocument) {
    std::vector<JobResultItem> items;
    for (int i = 0; i < 300; ++i) {
        // The letter changes with each item, from a to z and round again, so pieces that were
        // swapped, lost or repeated would show up as a difference.
        items.push_back(
            {"vm-" + std::to_string(i), "in", i, std::string(1000, 'a' + i % 26), "<&>\n", i});
    }
    const JobResultsResponse results{"j1", items};
    std::ostringstream out;
    ASSERT_TRUE(writeJSON(out, results));
    // The stdout strings alone make 300 times 1000 bytes, so the members around them must push the
    // size past this bound.
    EXPECT_GT(out.str().size(), 300'000u);
    json::JsonWriter whole;
    writeJsonValue(whole, json::jsonTypeOf<JobResultsResponse>(), &results);
    EXPECT_EQ(out.str(), std::move(whole).document().value_or(""));
}

}  // namespace
}  // namespace orvex::client
