#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "client/json_decode.hpp"
#include "client/json_items.hpp"
#include "client/json_output.hpp"
#include "client/records/projects.hpp"
#include "json/decode.hpp"

namespace orvex::client {
namespace {

// The document of a VM listing whose VMs were streamed into JSONItems, next to that of the
// same reply decoded whole: they must be the same bytes.
struct Documents {
    std::string streamed;
    std::string whole;
};

Documents documentsOf(const std::string& body) {
    JSONItems<VMResponse> items;
    ListVMsStream stream{.VMs = {.each = [&items](const VMResponse& vm) { items.add(vm); },
                                 .restart = [&items] { items.clear(); }}};
    auto decoded = json::decodeRecord(body, json::jsonTypeOf<ListVMsStream>(), &stream);
    auto whole = decodeJSON<ListVMsResponse>(body);
    if (!decoded || !whole) {
        ADD_FAILURE() << "the body does not decode";
        return {"streamed", "whole"};
    }
    std::ostringstream streamed;
    auto written = items.write(streamed, stream);
    EXPECT_TRUE(written.has_value()) << written.error().message();
    std::ostringstream out;
    EXPECT_TRUE(writeJSON(out, *whole).has_value());
    return {streamed.str(), out.str()};
}

TEST(ClientJSONItems, StreamedListingIsWrittenAsTheWholeReplyWouldBe) {
    const std::string cases[] = {
        // every member, and strings that need escapes of every kind
        R"({"vms":[{"id":"vm-1","project_id":"p-1","ipv6_address":"2001:db8::1","state":"running","memory_mb":1024,"vcpu":2,"created_at":"2025-03-04T05:06:07Z"},)"
        R"({"id":"q\"b\\s\/<a>&\u2028\u0007\u0000tab\tnl\n\u009b","project_id":"caf\u00e9 \ud83d\ude00","ipv6_address":"","state":"x","memory_mb":-9223372036854775808,"vcpu":9223372036854775807,"created_at":"\u007f"}],"count":2})",
        "{\"vms\":[{\"id\":\"bad\xff\xc3(\",\"state\":\"\\u001b[31mred\"}],\"count\":1}",
        // members missing or null, one VM with none at all
        R"({"vms":[{"id":"vm-1"},{},{"id":null,"project_id":null,"memory_mb":null,"created_at":null}]})",
        // an empty list, an absent one, a null one
        R"({"vms":[],"count":0})",
        R"({"count":3})",
        R"({"vms":null,"count":0})",
        R"({})",
        // the list given twice: the last one counts, even when it is empty or null
        R"({"vms":[{"id":"a"},{"id":"b"}],"count":2,"vms":[{"id":"c"}],"count":1})",
        R"({"vms":[{"id":"a"}],"vms":[]})",
        R"({"vms":[{"id":"a"}],"vms":null,"count":1})",
        R"({"vms":null,"vms":[{"id":"a"}]})",
    };
    for (const std::string& body : cases) {
        const Documents d = documentsOf(body);
        EXPECT_EQ(d.streamed, d.whole) << body;
    }
}

TEST(ClientJSONItems, DocumentShape) {
    EXPECT_EQ(documentsOf(R"({"vms":[],"count":0})").streamed,
              "{\n  \"vms\": [],\n  \"count\": 0\n}\n");
    EXPECT_EQ(documentsOf(R"({"count":0})").streamed, "{\n  \"vms\": null,\n  \"count\": 0\n}\n");
    EXPECT_EQ(documentsOf(R"({"vms":[{"id":"<a>","vcpu":2}],"count":1})").streamed,
              R"({
  "vms": [
    {
      "id": "\u003ca\u003e",
      "project_id": "",
      "ipv6_address": "",
      "state": "",
      "memory_mb": 0,
      "vcpu": 2,
      "created_at": ""
    }
  ],
  "count": 1
}
)");
}

// Items go into blocks of about a megabyte; a listing that fills several of them, with
// an item larger than a block among them, still comes out whole and in order.
TEST(ClientJSONItems, ListingOfSeveralBlocks) {
    std::string body = R"({"vms":[)";
    for (int i = 0; i < 20000; ++i) {
        body += R"({"id":"vm-)" + std::to_string(i) + R"(","state":"running","memory_mb":)" +
                std::to_string(i) + "},";
        if (i == 7000) {
            body += R"({"id":")" + std::string(3 << 20, 'x') + R"("},)";
        }
    }
    body += R"({"id":"last"}],"count":20002})";
    const Documents d = documentsOf(body);
    EXPECT_EQ(d.streamed.size(), d.whole.size());
    EXPECT_TRUE(d.streamed == d.whole);
}

}  // namespace
}  // namespace orvex::client
