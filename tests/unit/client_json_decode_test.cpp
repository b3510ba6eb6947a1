/*
 * Checks how JSON reply bodies turn into the client's records. Most tests use two helpers that
 * decode one body and return the record or the error text. Others drive a decoder by hand, in
 * pieces or into a stream record whose callbacks take the VMs one at a time. Together they pin
 * down what absent, null, repeated and unknown members do, how errors name a member, and how much
 * may be held. A decoder fills a record that the caller owns: the record must outlive it, feed
 * takes the bytes, and finish must follow, as it reports a body cut short.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "client/client.hpp"
#include "client/json_decode.hpp"
#include "client_json_testutil.hpp"
#include "json/decode.hpp"

namespace orvex::client {
namespace {

// R must be default-constructible, because a failed decode is answered with an empty R. The
// failure is recorded without stopping, so the caller's later checks still run.
template <class R>
R decoded(std::string_view body) {
    auto r = decodeJSON<R>(body);
    // The message after << is built only when the check fails, so error() is not called on a good
    // result.
    EXPECT_TRUE(r.has_value()) << body << "\n  -> " << r.error().message();
    return r.value_or(R{});
}

// An unexpected success is recorded and gives an empty string, so a caller that expects some
// message fails as well.
template <class R>
std::string failure(std::string_view body) {
    auto r = decodeJSON<R>(body);
    EXPECT_FALSE(r.has_value()) << body;
    return r ? std::string() : r.error().message();
}

// Every member of every record, so that a key that does not match its field shows up.

TEST(ClientRecordsDecode, AccountRecordsReadEveryMember) {
    // The expected records in these tests are filled by position, so moving a field inside a
    // struct changes what these lines mean. Values within a record differ from each other, so two
    // keys bound to each other's fields would show.
    EXPECT_EQ(
        decoded<MeResponse>(R"({"id":"u1","email":"a@b.c","created_at":"2026-01-02T03:04:05Z"})"),
        (MeResponse{"u1", "a@b.c", "2026-01-02T03:04:05Z"}));
    EXPECT_EQ(decoded<SignupResponse>(R"({"message":"check mail"})"),
              (SignupResponse{"check mail"}));
    EXPECT_EQ(decoded<MessageResponse>(R"({"message":"sent"})"), (MessageResponse{"sent"}));
    EXPECT_EQ(decoded<VerifyResponse>(R"({"api_key":"ovx_1","api_key_id":"k1"})"),
              (VerifyResponse{"ovx_1", "k1"}));
    EXPECT_EQ(decoded<LoginResponse>(R"({"api_key":"ovx_2","api_key_id":"k2"})"),
              (LoginResponse{"ovx_2", "k2"}));
    EXPECT_EQ(decoded<CreateKeyResponse>(R"({"id":"k3","name":"ci","key":"ovx_3"})"),
              (CreateKeyResponse{"k3", "ci", "ovx_3"}));
    // The second key has no expires_at, which must read as nullopt, while its empty name is kept
    // as it was sent.
    EXPECT_EQ(
        decoded<ListKeysResponse>(R"({"keys":[
                  {"id":"k1","name":"laptop","key_prefix":"ovx_ab","created_at":"c1","expires_at":"e1"},
                  {"id":"k2","name":"","key_prefix":"ovx_cd","created_at":"c2"}]})"),
        (ListKeysResponse{std::vector<APIKeyInfo>{{"k1", "laptop", "ovx_ab", "c1", "e1"},
                                                  {"k2", "", "ovx_cd", "c2", std::nullopt}}}));
}

TEST(ClientRecordsDecode, ProjectRecordsReadEveryMember) {
    // The count of 7 beside a single project shows that count is read from the body and not worked
    // out from the list.
    EXPECT_EQ(decoded<ListProjectsResponse>(R"({"projects":[{"id":"p1","name":"web",
                  "ipv6_address":"2001:db8::1","quota_max_vms":5,"created_at":"c","updated_at":"u"}],
                  "count":7})"),
              (ListProjectsResponse{
                  std::vector<ProjectResponse>{{"p1", "web", "2001:db8::1", 5, "c", "u"}}, 7}));
    EXPECT_EQ(
        decoded<ListVMsResponse>(R"({"vms":[{"id":"vm1","project_id":"p1",
                  "ipv6_address":"2001:db8::2","state":"running","memory_mb":2048,"vcpu":2,
                  "created_at":"c"}],"count":1})"),
        (ListVMsResponse{
            std::vector<VMResponse>{{"vm1", "p1", "2001:db8::2", "running", 2048, 2, "c"}}, 1}));
    // This reply gives the VM's id under vm_id, while the listing, freeze and thaw replies use id.
    EXPECT_EQ(decoded<SpawnVMResponse>(R"({"vm_id":"vm2","project_id":"p1","status":"booting",
                  "ssh_command":"ssh ubuntu@x","guest_ip":"10.0.0.2","boot_ms":850})"),
              (SpawnVMResponse{"vm2", "p1", "booting", "ssh ubuntu@x", "10.0.0.2", 850}));
    EXPECT_EQ(decoded<FreezeVMResponse>(R"({"id":"vm1","state":"frozen","frozen":true})"),
              (FreezeVMResponse{"vm1", "frozen", true}));
    EXPECT_EQ(
        decoded<ThawVMResponse>(R"({"id":"vm1","state":"running","thawed":true,"thaw_ms":12})"),
        (ThawVMResponse{"vm1", "running", true, 12}));
    EXPECT_EQ(
        decoded<ListSSHKeysResponse>(R"({"keys":[{"id":"s1","project_id":"p1","name":"me",
                  "fingerprint":"SHA256:abc","created_at":"c","expires_at":"e","revoked_at":"r"}],
                  "count":1})"),
        (ListSSHKeysResponse{
            std::vector<SSHKeyResponse>{{"s1", "p1", "me", "SHA256:abc", "c", "e", "r"}}, 1}));
}

TEST(ClientRecordsDecode, SwarmRecordsReadEveryMember) {
    EXPECT_EQ(
        decoded<SpawnBatchResponse>(R"({"swarm_id":"sw1","swarm_name":"build",
                  "vm_ids":["vm1","vm2"],"count":2,"status":"pending"})"),
        (SpawnBatchResponse{"sw1", "build", std::vector<std::string>{"vm1", "vm2"}, 2, "pending"}));
    EXPECT_EQ(decoded<SwarmRunResponse>(R"({"job_id":"j1","status":"queued","vm_count":3})"),
              (SwarmRunResponse{"j1", "queued", 3}));
    EXPECT_EQ(decoded<ScatterResponse>(
                  R"({"job_id":"j2","assignments":[{"vm_id":"vm1","input":"a.json"}]})"),
              (ScatterResponse{"j2", std::vector<ScatterAssignment>{{"vm1", "a.json"}}}));
    EXPECT_EQ(decoded<SwarmDeleteResponse>(R"({"deleted":true,"vms_destroyed":4})"),
              (SwarmDeleteResponse{true, 4}));
    EXPECT_EQ(
        decoded<ListSwarmsResponse>(R"({"swarms":[{"id":"sw1","name":"build","vm_count":2,
                  "status":"active","created_at":"c"}],"count":1})"),
        (ListSwarmsResponse{std::vector<SwarmResponse>{{"sw1", "build", 2, "active", "c"}}, 1}));
    // The counters are 3, 2 and 1, so a mix-up between vm_count, completed and failed cannot go
    // unseen.
    EXPECT_EQ(decoded<JobStatusResponse>(R"({"id":"j1","swarm_id":"sw1","command":"make",
                  "status":"done","vm_count":3,"completed":2,"failed":1,"created_at":"c",
                  "completed_at":"d"})"),
              (JobStatusResponse{"j1", "sw1", "make", "done", 3, 2, 1, "c", "d"}));
    // Inside the raw string \n is two characters, a JSON escape, which the decoder turns into the
    // newline in the expected record. The exit code shows that integers may be negative.
    EXPECT_EQ(decoded<JobResultsResponse>(R"({"job_id":"j1","results":[{"vm_id":"vm1","input":"x",
                  "exit_code":-1,"stdout":"out\n","stderr":"err","duration_ms":1500}]})"),
              (JobResultsResponse{
                  "j1", std::vector<JobResultItem>{{"vm1", "x", -1, "out\n", "err", 1500}}}));
}

TEST(ClientRecordsDecode, CatalogueRecordsReadEveryMember) {
    // tags is sent as an empty list rather than left out, so the expected record holds an explicit
    // empty vector.
    EXPECT_EQ(
        decoded<ListBlueprintsResponse>(R"({"blueprints":[{"id":"base","name":"Base",
                  "version":"1.2","description":"d","min_memory_mb":512,
                  "recommended_memory_mb":1024,"min_vcpu":1,"tools":["git"],"tags":[]}],"count":1})"),
        (ListBlueprintsResponse{std::vector<BlueprintResponse>{
                                    {"base", "Base", "1.2", "d", 512, 1024, 1,
                                     std::vector<std::string>{"git"}, std::vector<std::string>{}}},
                                1}));
    EXPECT_EQ(
        decoded<ListTiersResponse>(R"({"tiers":[{"id":"nano","name":"Nano","vcpu":1,
                  "memory_mb":512,"disk_gb":10,"price_ocu_per_min":0.25,"description":"d"}],"count":1})"),
        (ListTiersResponse{std::vector<TierResponse>{{"nano", "Nano", 1, 512, 10, 0.25, "d"}}, 1}));
    // Fractions such as 1234.5 have an exact binary form, so comparing the doubles with == is
    // sound here.
    EXPECT_EQ(decoded<BalanceResponse>(R"({"project_id":"p1","balance":1234.5,"updated_at":"u"})"),
              (BalanceResponse{"p1", 1234.5, "u"}));
    EXPECT_EQ(
        decoded<BalanceTransactionsResponse>(R"({"transactions":[{"id":"t1","project_id":"p1",
                  "type":"credit","amount":12.5,"description":"top-up","created_at":"c"}],"count":9})"),
        (BalanceTransactionsResponse{
            std::vector<TransactionResponse>{{"t1", "p1", "credit", 12.5, "top-up", "c"}}, 9}));
    EXPECT_EQ(
        decoded<ListUsageResponse>(R"({"records":[{"id":"r1","project_id":"p1","vm_id":"vm1",
                  "tier_id":"nano","start_time":"s","end_time":"e","ocus":3}],"count":1,"total_ocus":3})"),
        (ListUsageResponse{
            std::vector<UsageRecordResponse>{{"r1", "p1", "vm1", "nano", "s", "e", 3}}, 1, 3}));
}

TEST(ClientRecordsDecode, UnknownMembersAreSkippedWhateverTheirValue) {
    const VMResponse vm{"vm1", "", "", "", 0, 0, ""};
    const ListVMsResponse want{std::vector<VMResponse>{vm}, 1};
    // Skipped values repeat known keys one level down: the id inside nested and the count inside
    // meta must not reach the record around them. Unknown members stand before, between and after
    // the known ones, so reading has to pick up again at the right place after each skip.
    const char* bodies[] = {
        R"({"vms":[{"id":"vm1"}],"count":1})",
        R"({"extra":1,"vms":[{"id":"vm1","disk":"x"}],"count":1,"more":true})",
        R"({"vms":[{"nested":{"id":"not me","vms":[1,2]},"id":"vm1"}],"meta":{"count":5},"count":1})",
        R"({"a":[[{"b":[{}]}],null,"s",-1.5e300],"vms":[{"id":"vm1","x":[]}],"count":1,"z":{}})",
        R"({"Count":9,"VMS":[],"vms":[{"ID":"no","id":"vm1"}],"count":1})",  // keys match exactly
    };
    for (const char* body : bodies) {
        EXPECT_EQ(decoded<ListVMsResponse>(body), want) << body;
    }
}

TEST(ClientRecordsDecode, MissingAndNullMembersLeaveFieldsEmpty) {
    const char* bodies[] = {
        "{}",
        "null",  // a null reply leaves the whole record empty
        R"({"id":null,"project_id":null,"ipv6_address":null,"state":null,"memory_mb":null,
            "vcpu":null,"created_at":null})",
    };
    // For text and integer members, null gives the same record as leaving the member out; it is
    // not a type error.
    for (const char* body : bodies) {
        EXPECT_EQ(decoded<VMResponse>(body), VMResponse{}) << body;
    }
    // Bool and double members treat null the same way.
    EXPECT_EQ(decoded<ThawVMResponse>(R"({"thawed":null,"thaw_ms":null})"), ThawVMResponse{});
    EXPECT_EQ(decoded<TierResponse>(R"({"price_ocu_per_min":null})"), TierResponse{});
}

TEST(ClientRecordsDecode, ListsTellAbsentFromEmpty) {
    struct Case {
        const char* body;
        bool present;
        size_t size;
    };
    // present is false both for a missing list and for null, so only a list that was really sent,
    // even an empty one, sets it. The size alone could not tell these cases apart.
    const Case cases[] = {
        {R"({})", false, 0},
        {R"({"swarms":null})", false, 0},
        {R"({"swarms":[]})", true, 0},
        {R"({"swarms":[{}]})", true, 1},
        {R"({"swarms":[null,{"id":"s"}]})", true, 2},    // a null element is an empty record
        {R"({"swarms":[{}],"swarms":null})", false, 0},  // the last of repeated members counts
        {R"({"swarms":[{},{}],"swarms":[{}]})", true, 1},
    };
    for (const Case& c : cases) {
        const auto r = decoded<ListSwarmsResponse>(c.body);
        EXPECT_EQ(r.Swarms.present, c.present) << c.body;
        EXPECT_EQ(r.Swarms.size(), c.size) << c.body;
    }
    const auto tags = decoded<BlueprintResponse>(R"({"tools":null,"tags":["a",null,"b"]})");
    EXPECT_FALSE(tags.Tools.present);
    // A null among texts becomes an empty text and keeps its place, so the list still has three
    // items.
    EXPECT_EQ(tags.Tags, (List<std::string>{{"a", "", "b"}}));
}

// Of a member given twice the last one counts, null included.
TEST(ClientRecordsDecode, RepeatedMembersTheLastCounts) {
    EXPECT_EQ(decoded<VMResponse>(R"({"id":"a","memory_mb":1,"id":"b","memory_mb":2})"),
              (VMResponse{.ID = "b", .MemoryMB = 2}));
    // A later null does not mean keep what was there: id goes back to empty and memory_mb to 0.
    // state is given once and stays.
    EXPECT_EQ(decoded<VMResponse>(
                  R"({"id":"a","state":"running","memory_mb":1,"id":null,"memory_mb":null})"),
              (VMResponse{.State = "running"}));
    EXPECT_EQ(decoded<ThawVMResponse>(R"({"thawed":true,"thawed":null})"), ThawVMResponse{});
    EXPECT_EQ(decoded<TierResponse>(R"({"price_ocu_per_min":1.5,"price_ocu_per_min":null})"),
              TierResponse{});
}

// A listing handed on item by item cannot take its items back: it says that they no
// longer count, and only the last list's items follow.
TEST(ClientRecordsDecode, ARepeatedStreamedListStartsAgain) {
    struct Case {
        const char* body;
        const char* events;
        size_t count;
        bool present;
    };
    // In the second case a and b are handed on, the second vms calls restart, and then c follows;
    // count and present describe only that last list. In the final case the first list was empty,
    // so there is nothing to take back and restart is not called.
    const Case cases[] = {
        {R"({"vms":[{"id":"a"},{"id":"b"}],"count":2})", "a b ", 2, true},
        {R"({"vms":[{"id":"a"},{"id":"b"}],"count":2,"vms":[{"id":"c"}],"count":1})",
         "a b restart c ", 1, true},
        {R"({"vms":[{"id":"a"}],"vms":null})", "a restart ", 0, false},
        {R"({"vms":[{"id":"a"}],"vms":[]})", "a restart ", 0, true},
        {R"({"vms":[],"vms":[{"id":"a"}]})", "a ", 1, true},
    };
    for (const Case& c : cases) {
        std::string events;
        ListVMsStream out;
        // The callbacks run while the body is being decoded, so they are set before the first
        // feed. They hold events by reference, which is why it is declared before the stream.
        out.VMs.each = [&events](const VMResponse& vm) { events += vm.ID + " "; };
        out.VMs.restart = [&events] { events += "restart "; };
        const http::BodyDecoder decode = decodeInto(out);
        // finish runs only if feed succeeded, because && stops at the first failure.
        ASSERT_TRUE(decode.feed(c.body) && decode.finish()) << c.body;
        EXPECT_EQ(events, c.events) << c.body;
        EXPECT_EQ(out.VMs.count, c.count) << c.body;
        EXPECT_EQ(out.VMs.present, c.present) << c.body;
    }
}

// The item a stream decodes into is the same one each time: each VM still holds only what
// its own object gives, nothing of the VMs before it.
TEST(ClientRecordsDecode, EachStreamedItemHoldsOnlyItsOwnMembers) {
    ListVMsStream out;
    std::vector<VMResponse> seen;
    // The VM passed in is used again for the next one, so a caller that wants to keep it has to
    // copy it, as push_back does here.
    out.VMs.each = [&seen](const VMResponse& vm) { seen.push_back(vm); };
    const http::BodyDecoder decode = decodeInto(out);
    // The first VM fills several fields and the later ones give fewer, down to an empty object, so
    // a value left over from an earlier VM would show. In the third, an id of null must end up
    // empty too, not as vm-2.
    ASSERT_TRUE(decode.feed(R"({"vms":[{"id":"vm-with-a-long-identifier","state":"running",)"
                            R"("memory_mb":512,"vcpu":2,"created_at":"2026-01-15T09:05:00Z"},)"
                            R"({"id":"vm-2"},{"state":"frozen","id":null},{}]})") &&
                decode.finish());
    const std::vector<VMResponse> want = {
        {.ID = "vm-with-a-long-identifier",
         .State = "running",
         .MemoryMB = 512,
         .VCPU = 2,
         .CreatedAt = "2026-01-15T09:05:00Z"},
        {.ID = "vm-2"},
        {.State = "frozen"},
        {},
    };
    EXPECT_EQ(seen, want);
}

TEST(ClientRecordsDecode, OptionalTextsTellAbsentFromEmpty) {
    struct Case {
        const char* body;
        std::optional<std::string> revokedAt;
    };
    // A missing member and null both give nullopt, while an empty text stays a text. In the last
    // case the later null clears the value that was already stored.
    const Case cases[] = {
        {R"({"id":"s1"})", std::nullopt},
        {R"({"id":"s1","revoked_at":null})", std::nullopt},
        {R"({"id":"s1","revoked_at":""})", ""},
        {R"({"id":"s1","revoked_at":"2026-02-01T00:00:00Z"})", "2026-02-01T00:00:00Z"},
        {R"({"revoked_at":"x","id":"s1","revoked_at":null})", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoded<SSHKeyResponse>(c.body).RevokedAt, c.revokedAt) << c.body;
    }
    EXPECT_EQ(decoded<APIKeyInfo>(R"({"id":"k1","expires_at":null})").ExpiresAt, std::nullopt);
    EXPECT_EQ(decoded<JobStatusResponse>(R"({"completed_at":null})").CompletedAt, std::nullopt);
    EXPECT_EQ(decoded<UsageRecordResponse>(R"({"end_time":"e"})").EndTime, "e");
}

TEST(ClientRecordsDecode, MembersOfTheWrongTypeFailNamingThem) {
    struct Case {
        std::string body;
        std::string message;
    };
    // A message gives the kind of value found, the path to it with list positions counted from 0,
    // and the type wanted. Numbers are quoted as they were written. An integer member refuses 1e3
    // and 2.0 although their values are whole, and the two long numbers lie one above INT64_MAX
    // and one below INT64_MIN. At the top level there is no path, so the message speaks of a value
    // instead of a field.
    const Case cases[] = {
        {R"({"vms":[{"memory_mb":"2048"}]})",
         R"(json: cannot unmarshal string into field "vms[0].memory_mb" of type integer)"},
        {R"({"vms":[{},{"memory_mb":1.5}]})",
         R"(json: cannot unmarshal number 1.5 into field "vms[1].memory_mb" of type integer)"},
        {R"({"count":1e3})",
         R"(json: cannot unmarshal number 1e3 into field "count" of type integer)"},
        {R"({"count":2.0})",
         R"(json: cannot unmarshal number 2.0 into field "count" of type integer)"},
        {R"({"count":9223372036854775808})",
         R"(json: cannot unmarshal number 9223372036854775808 into field "count" of type integer)"},
        {R"({"count":-9223372036854775809})",
         R"(json: cannot unmarshal number -9223372036854775809 into field "count" of type integer)"},
        {R"({"count":true})", R"(json: cannot unmarshal bool into field "count" of type integer)"},
        {R"({"vms":{}})", R"(json: cannot unmarshal object into field "vms" of type list)"},
        {R"({"vms":"none"})", R"(json: cannot unmarshal string into field "vms" of type list)"},
        {R"({"vms":[["vm1"]]})",
         R"(json: cannot unmarshal array into field "vms[0]" of type object)"},
        {R"({"vms":[7]})", R"(json: cannot unmarshal number 7 into field "vms[0]" of type object)"},
        {R"({"vms":[{"id":5}]})",
         R"(json: cannot unmarshal number 5 into field "vms[0].id" of type string)"},
        {R"({"vms":[{"state":{}}]})",
         R"(json: cannot unmarshal object into field "vms[0].state" of type string)"},
        {R"([{"id":"vm1"}])", "json: cannot unmarshal array into value of type object"},
        {R"("vms")", "json: cannot unmarshal string into value of type object"},
        {"42", "json: cannot unmarshal number 42 into value of type object"},
        {"true", "json: cannot unmarshal bool into value of type object"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure<ListVMsResponse>(c.body), c.message);
    }
    // In a list of plain texts the path ends with the position, as there is no member name below
    // it.
    EXPECT_EQ(failure<BlueprintResponse>(R"({"tags":["a",1]})"),
              R"(json: cannot unmarshal number 1 into field "tags[1]" of type string)");
    EXPECT_EQ(failure<ThawVMResponse>(R"({"thawed":"yes"})"),
              R"(json: cannot unmarshal string into field "thawed" of type bool)");
    EXPECT_EQ(failure<BalanceResponse>(R"({"balance":"1.5"})"),
              R"(json: cannot unmarshal string into field "balance" of type number)");
    // An optional text is described as a string like any other; apart from a string it accepts
    // only null.
    EXPECT_EQ(failure<JobStatusResponse>(R"({"completed_at":false})"),
              R"(json: cannot unmarshal bool into field "completed_at" of type string)");
}

TEST(ClientRecordsDecode, NumbersAtTheEdgesOfTheirTypes) {
    // These are the outermost integers that fit, the direct neighbours of the two refused as out
    // of range above.
    EXPECT_EQ(decoded<ListVMsResponse>(R"({"count":9223372036854775807})").Count, INT64_MAX);
    EXPECT_EQ(decoded<ListVMsResponse>(R"({"count":-9223372036854775808})").Count, INT64_MIN);
    // Integers have no negative zero, so -0 is accepted and reads as plain 0.
    EXPECT_EQ(decoded<ListVMsResponse>(R"({"count":-0})").Count, 0);
    struct Case {
        const char* body;
        double balance;
    };
    // A double member takes whole numbers, fractions and exponents alike. 18446744073709551616 is
    // 2 to the power 64, too big for any 64-bit integer but exact as a double, so whole numbers
    // cannot simply take the integer route.
    const Case cases[] = {
        {R"({"balance":100})", 100},
        {R"({"balance":-3})", -3},
        {R"({"balance":12.5})", 12.5},
        {R"({"balance":1e3})", 1000},
        {R"({"balance":2.5E-7})", 2.5e-7},
        {R"({"balance":18446744073709551616})", 18446744073709551616.0},
        {R"({"balance":0.1})", 0.1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoded<BalanceResponse>(c.body).Balance, c.balance) << c.body;
    }
    // The largest double is about 1.8e308, so 1e400 must fail rather than become infinity. Only
    // the failure is checked, not its wording.
    EXPECT_NE(failure<BalanceResponse>(R"({"balance":1e400})"), "");
}

TEST(ClientRecordsDecode, NegativeZeroKeepsItsSignInDoublesOnly) {
    for (const char* zero : {"-0", "-0.0", "-0e3", "-0E-5"}) {
        const double balance =
            decoded<BalanceResponse>(std::string(R"({"balance":)") + zero + "}").Balance;
        EXPECT_EQ(balance, 0) << zero;
        // -0.0 == 0 is true in floating point, so the comparison above cannot see the sign;
        // signbit can.
        EXPECT_TRUE(std::signbit(balance)) << zero;
    }
    EXPECT_FALSE(std::signbit(decoded<BalanceResponse>(R"({"balance":0})").Balance));
    // The error quotes the number with its sign, as it stood in the body.
    EXPECT_EQ(failure<MeResponse>(R"({"id":-0})"),
              R"(json: cannot unmarshal number -0 into field "id" of type string)");
}

TEST(ClientRecordsDecode, StringEscapesBecomeUtf8) {
    const auto me =
        decoded<MeResponse>(R"({"id":"a\"b\\c\/d\n\t","email":"\u00e9\u4e2d\ud83d\ude00",)"
                            R"("created_at":"\u003c\u0026\u003e"})");
    EXPECT_EQ(me.ID, "a\"b\\c/d\n\t");
    EXPECT_EQ(me.Email, "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");
    EXPECT_EQ(me.CreatedAt, "<&>");
}

TEST(ClientRecordsDecode, DataAfterTheFirstValueIsIgnored) {
    using namespace std::string_literals;
    // Decoding ends with the closing brace of the first value, and what follows need not be JSON
    // or even text. The s suffix keeps the bytes after \0 in the third body; built from a plain
    // literal, the string would end there.
    const std::string bodies[] = {
        R"({"id":"u1"} trailing)",
        R"({"id":"u1"}{"id":"u2"})",
        "{\"id\":\"u1\"}\n\0\xff{"s,
        R"(  {"id":"u1"}]]]})",
    };
    for (const std::string& body : bodies) {
        EXPECT_EQ(decoded<MeResponse>(body).ID, "u1") << body;
    }
}

TEST(ClientRecordsDecode, EmptyAndCutOffBodiesEndTooSoon) {
    // Each body could still go on to be valid JSON, so it is reported as cut off and not as
    // invalid at some offset. This comes before the type check as well: tru and - could never
    // become a record, yet the early end is what is named.
    const char* bodies[] = {"",
                            " \n\t",
                            "{",
                            R"({"id")",
                            R"({"id":)",
                            R"({"id":"u)",
                            R"({"id":"u1",)",
                            R"({"vms":[{"id":"vm1"},)",
                            "tru",
                            "-"};
    for (const char* body : bodies) {
        EXPECT_EQ(failure<ListVMsResponse>(body), "unexpected end of JSON input") << body;
    }
}

TEST(ClientRecordsDecode, InvalidJsonNamesTheProblemAndItsOffset) {
    struct Case {
        const char* body;
        const char* prefix;
    };
    // Offsets count bytes from 0 and point at the first byte that cannot be right. In the second
    // body the 3 is at 9 and its comma at 10, so the extra comma is at 11. In the last one the 0
    // is at 9, and the 1 at 10 is refused because a number may not go on after a leading zero.
    const Case cases[] = {
        {"{x}", "invalid JSON at byte offset 1: "},
        {R"({"count":3,,})", "invalid JSON at byte offset 11: "},
        {R"({"count" 3})", "invalid JSON at byte offset 9: "},
        {"<html>", "invalid JSON at byte offset 0: "},
        {"{\"id\":\"a\nb\"}", "invalid JSON at byte offset 8: "},
        {R"({"count":01})", "invalid JSON at byte offset 10: "},
    };
    for (const Case& c : cases) {
        const std::string message = failure<ListVMsResponse>(c.body);
        // Only the beginning is fixed; the wording of the problem may change as long as there is
        // some.
        EXPECT_TRUE(message.starts_with(c.prefix)) << c.body << "\n  -> " << message;
        EXPECT_GT(message.size(), std::strlen(c.prefix)) << "the problem itself is named";
    }
}

// The skipped value is never held on the call stack or in the record's stack: deep
// nesting must neither crash nor take memory in proportion to anything but the body.
TEST(ClientRecordsDecode, DeeplyNestedSkippedValuesDoNotExhaustTheStack) {
    const size_t depth = 200'000;
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(decoded<ListVMsResponse>(R"({"junk":)" + arrays + R"(,"count":2})").Count, 2);

    std::string objects;
    for (size_t i = 0; i < depth; ++i) {
        objects += R"({"a":)";
    }
    objects += "1" + std::string(depth, '}');
    // id stands after the deep value, so it is read only if the skip ends at exactly the matching
    // brace.
    EXPECT_EQ(
        decoded<ListVMsResponse>(R"({"vms":[{"junk":)" + objects + R"(,"id":"vm1"}]})").VMs[0].ID,
        "vm1");

    // Here the arrays are never closed, so the skip runs to the end of the body and must end in an
    // ordinary error.
    EXPECT_EQ(failure<ListVMsResponse>(R"({"junk":)" + std::string(depth, '[')),
              "unexpected end of JSON input");
    // Without a member around them the arrays are the reply itself, so they are refused by type
    // and not skipped.
    EXPECT_EQ(failure<ListVMsResponse>(arrays),
              "json: cannot unmarshal array into value of type object");
}

// The body arrives in pieces that may split any token.
TEST(ClientRecordsDecode, ABodyDecoderFillsTheGivenRecordPieceByPiece) {
    JobStatusResponse job;
    const http::BodyDecoder decode = decodeInto(job);
    for (char c : std::string_view(R"({"id":"j\u00e91","vm_count":4,"completed_at":null})")) {
        ASSERT_TRUE(decode.feed(std::string_view(&c, 1)));
    }
    ASSERT_TRUE(decode.finish());
    EXPECT_EQ(job.ID, "j\u00e91");
    EXPECT_EQ(job.VMCount, 4);

    JobStatusResponse none;
    // Finishing with nothing fed gives the same error as an empty body.
    const auto failed = decodeInto(none).finish();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "unexpected end of JSON input");
}

TEST(ClientRecordsDecode, ALargeListDecodesWhole) {
    std::string body = R"({"vms":[)";
    const int n = 5'000;
    for (int i = 0; i < n; ++i) {
        body += (i ? "," : "");
        // tags is not a member of a VM record, so every item also goes through the skipping of an
        // unknown list.
        body += R"({"id":"vm-)" + std::to_string(i) + R"(","memory_mb":)" + std::to_string(i) +
                R"(,"state":"running","tags":["x"]})";
    }
    // The count is written out by hand and must be changed together with n.
    body += R"(],"count":5000})";
    const auto r = decoded<ListVMsResponse>(body);
    ASSERT_EQ(r.VMs.size(), static_cast<size_t>(n));
    EXPECT_EQ(r.VMs[n - 1].ID, "vm-4999");
    EXPECT_EQ(r.VMs[n - 1].MemoryMB, n - 1);
    EXPECT_EQ(r.Count, n);
}

// What a record decoded whole holds is counted as it is stored, strings by their bytes
// and list items by their size, and a member too long for the limit is named.
TEST(ClientRecordsDecode, ARecordHeldWholeStaysWithinItsLimits) {
    // held leaves room for four projects and 32 bytes of text. The first case uses four projects
    // and a name of 16 bytes and fits; a fifth project needs more than the rest.
    const json::JsonLimits limits{.string = 16, .held = 4 * sizeof(ProjectResponse) + 32};
    struct Case {
        std::string body;
        std::string message;  // "" when it decodes
    };
    const std::string four = R"({"projects":[{},{},{},{"name":"0123456789abcdef"}]})";
    // 0123456789abcdefg has 17 characters, one over the string limit. The limit also holds for a
    // number's digits, for a text where an object belongs, which is refused for its length before
    // its type, and for members that are skipped. A skipped member has no field to name, so its
    // message gives the offset of the opening quote, 22.
    const Case cases[] = {
        {four, ""},
        {R"({"projects":[{},{},{},{},{}]})",
         "reply is larger than " + std::to_string(limits.held) + " bytes once decoded"},
        {R"({"projects":[{"name":"0123456789abcdefg"}]})",
         "member \"projects[0].name\" is longer than 16 bytes"},
        {R"({"projects":[{},{"id":"p","name":"0123456789abcdefg"}]})",
         "member \"projects[1].name\" is longer than 16 bytes"},
        {R"({"projects":[],"note":"0123456789abcdefg"})",
         "string at byte offset 22 is longer than 16 bytes"},
        {R"({"projects":[{"quota_max_vms":12345678901234567}]})",
         "member \"projects[0].quota_max_vms\" is longer than 16 bytes"},
        {R"({"projects":["0123456789abcdefg"]})", "member \"projects[0]\" is longer than 16 bytes"},
    };
    for (const Case& c : cases) {
        ListProjectsResponse out;
        // The type description and the address passed with it must belong to the same record type,
        // since the decoder writes through the one as the other describes.
        const auto r =
            json::decodeRecord(c.body, json::jsonTypeOf<ListProjectsResponse>(), &out, limits);
        EXPECT_EQ(r ? std::string() : r.error().message(), c.message) << c.body;
    }
}

// A listing handed on item by item is unbounded in count: each item is held to the item
// limit alone, and forgotten once handed on.
TEST(ClientRecordsDecode, AStreamedListingBoundsEachRecordNotTheirCount) {
    // Each VM in the long list has 13 + 7 = 20 bytes of text and stays under the item limit of 24.
    // All thousand make 20,000 bytes, far over held, so the body passes only if items are not
    // added up.
    const json::JsonLimits limits{.string = 16, .held = 64, .item = 24};
    std::string many = R"({"vms":[)";
    for (int i = 0; i < 1000; ++i) {
        many += std::string(i ? "," : "") + R"({"id":"vm-0123456789","state":"running"})";
    }
    many += "]}";
    // In the second body the texts of vms[1] have 16 and 9 bytes: each is within the string limit,
    // but their sum of 25 is over the item limit. In the third a single text of 17 bytes breaks
    // the string limit, and the member is named instead of the record.
    const std::pair<std::string, std::string> cases[] = {
        {many, ""},
        {R"({"vms":[{"id":"vm-1"},{"id":"0123456789abcdef","state":"running!!"}]})",
         "record \"vms[1]\" is larger than 24 bytes once decoded"},
        {R"({"vms":[{"id":"0123456789abcdefg"}]})", "member \"vms[0].id\" is longer than 16 bytes"},
    };
    for (const auto& [body, message] : cases) {
        size_t handed = 0;
        ListVMsStream out;
        out.VMs.each = [&handed](const VMResponse&) { ++handed; };
        auto decoder = json::recordDecoder(json::jsonTypeOf<ListVMsStream>(), &out, limits);
        auto r = decoder->feed(body);
        // A limit may already be broken during feed. finish is called only if it was not, so the
        // first error is the one compared.
        if (r) {
            r = decoder->finish();
        }
        EXPECT_EQ(r ? std::string() : r.error().message(), message) << body.substr(0, 80);
        // The number of items is checked only for the body that passes, because a failing one may
        // hand on some items before its error.
        if (message.empty()) {
            EXPECT_EQ(handed, 1000u);
        }
    }
}

}  // namespace
}  // namespace orvex::client
