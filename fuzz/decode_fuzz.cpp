// libFuzzer target: arbitrary bytes as the body of a service reply. The first byte picks
// the record to decode into (and the status of an error reply); the rest is the body.
//
// Beyond not crashing, a body that decodes must survive a round trip: the record written
// as JSON decodes to the same record. A body that does not decode must say why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/client.hpp"
#include "client/json_decode.hpp"
#include "client/json_fields.hpp"
#include "text/json_writer.hpp"

namespace {

using namespace orvex::client;

template <class R>
void decodeAndRoundTrip(std::string_view body) {
    const auto first = decodeJSON<R>(body);
    if (!first) {
        if (first.error().message().empty()) {
            std::abort();
        }
        return;
    }
    orvex::text::JsonWriter w;
    writeJsonValue(w, jsonTypeOf<R>(), &*first);
    const auto doc = w.document();
    if (!doc) {
        std::abort();  // a decoded record holds only numbers JSON can write
    }
    const auto second = decodeJSON<R>(*doc);
    if (!second || !(*second == *first)) {
        std::abort();
    }
}

using Decoder = void (*)(std::string_view);

constexpr Decoder kDecoders[] = {
    decodeAndRoundTrip<MeResponse>,
    decodeAndRoundTrip<SignupResponse>,
    decodeAndRoundTrip<MessageResponse>,
    decodeAndRoundTrip<VerifyResponse>,
    decodeAndRoundTrip<LoginResponse>,
    decodeAndRoundTrip<APIKeyInfo>,
    decodeAndRoundTrip<ListKeysResponse>,
    decodeAndRoundTrip<CreateKeyResponse>,
    decodeAndRoundTrip<ProjectResponse>,
    decodeAndRoundTrip<ListProjectsResponse>,
    decodeAndRoundTrip<VMResponse>,
    decodeAndRoundTrip<ListVMsResponse>,
    decodeAndRoundTrip<SpawnVMResponse>,
    decodeAndRoundTrip<FreezeVMResponse>,
    decodeAndRoundTrip<ThawVMResponse>,
    decodeAndRoundTrip<SSHKeyResponse>,
    decodeAndRoundTrip<ListSSHKeysResponse>,
    decodeAndRoundTrip<SpawnBatchResponse>,
    decodeAndRoundTrip<SwarmRunResponse>,
    decodeAndRoundTrip<ScatterAssignment>,
    decodeAndRoundTrip<ScatterResponse>,
    decodeAndRoundTrip<SwarmDeleteResponse>,
    decodeAndRoundTrip<SwarmResponse>,
    decodeAndRoundTrip<ListSwarmsResponse>,
    decodeAndRoundTrip<JobStatusResponse>,
    decodeAndRoundTrip<JobResultItem>,
    decodeAndRoundTrip<JobResultsResponse>,
    decodeAndRoundTrip<BlueprintResponse>,
    decodeAndRoundTrip<ListBlueprintsResponse>,
    decodeAndRoundTrip<TierResponse>,
    decodeAndRoundTrip<ListTiersResponse>,
    decodeAndRoundTrip<BalanceResponse>,
    decodeAndRoundTrip<TransactionResponse>,
    decodeAndRoundTrip<BalanceTransactionsResponse>,
    decodeAndRoundTrip<UsageRecordResponse>,
    decodeAndRoundTrip<ListUsageResponse>,
};

// The service's error reply: the message is never empty for a status that has a reason
// phrase, and the code is the body's own.
void parseErrorReply(uint8_t selector, std::string_view body) {
    const int status = 400 + selector % 200;
    const APIError e = parseError(Response{status, std::string(body)});
    if (e.StatusCode != status) {
        std::abort();
    }
    if (!body.empty() && e.Message.empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    kDecoders[data[0] % std::size(kDecoders)](body);
    parseErrorReply(data[0], body);
    return 0;
}
