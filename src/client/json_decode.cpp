#include "client/json_decode.hpp"

#include <memory>

#include "client/json_fields.hpp"
#include "json/decode.hpp"

namespace orvex::client {

namespace {

BodyDecoder bodyDecoder(const json::JsonType& type, void* out) {
    auto decoder = json::recordDecoder(type, out);
    return BodyDecoder{
        .feed = [decoder](std::string_view piece) { return decoder->feed(piece); },
        .finish = [decoder] { return decoder->finish(); },
    };
}

}  // namespace

template <class R>
Result<R> decodeJSON(std::string_view body) {
    R out;
    if (auto decoded = json::decodeRecord(body, json::jsonTypeOf<R>(), &out); !decoded) {
        return std::unexpected(std::move(decoded.error()));
    }
    return out;
}

template <class R>
BodyDecoder decodeInto(R& out) {
    return bodyDecoder(json::jsonTypeOf<R>(), &out);
}

#define ORVEX_DECODABLE(R)                                   \
    template Result<R> decodeJSON<R>(std::string_view body); \
    template BodyDecoder decodeInto<R>(R & out);

ORVEX_DECODABLE(MeResponse)
ORVEX_DECODABLE(SignupResponse)
ORVEX_DECODABLE(MessageResponse)
ORVEX_DECODABLE(VerifyResponse)
ORVEX_DECODABLE(LoginResponse)
ORVEX_DECODABLE(APIKeyInfo)
ORVEX_DECODABLE(ListKeysResponse)
ORVEX_DECODABLE(CreateKeyResponse)
ORVEX_DECODABLE(ProjectResponse)
ORVEX_DECODABLE(ListProjectsResponse)
ORVEX_DECODABLE(VMResponse)
ORVEX_DECODABLE(ListVMsResponse)
ORVEX_DECODABLE(ListVMsStream)
ORVEX_DECODABLE(SpawnVMResponse)
ORVEX_DECODABLE(FreezeVMResponse)
ORVEX_DECODABLE(ThawVMResponse)
ORVEX_DECODABLE(SSHKeyResponse)
ORVEX_DECODABLE(ListSSHKeysResponse)
ORVEX_DECODABLE(SpawnBatchResponse)
ORVEX_DECODABLE(SwarmRunResponse)
ORVEX_DECODABLE(ScatterAssignment)
ORVEX_DECODABLE(ScatterResponse)
ORVEX_DECODABLE(SwarmDeleteResponse)
ORVEX_DECODABLE(SwarmResponse)
ORVEX_DECODABLE(ListSwarmsResponse)
ORVEX_DECODABLE(JobStatusResponse)
ORVEX_DECODABLE(JobResultItem)
ORVEX_DECODABLE(JobResultsResponse)
ORVEX_DECODABLE(BlueprintResponse)
ORVEX_DECODABLE(ListBlueprintsResponse)
ORVEX_DECODABLE(TierResponse)
ORVEX_DECODABLE(ListTiersResponse)
ORVEX_DECODABLE(BalanceResponse)
ORVEX_DECODABLE(TransactionResponse)
ORVEX_DECODABLE(BalanceTransactionsResponse)
ORVEX_DECODABLE(UsageRecordResponse)
ORVEX_DECODABLE(ListUsageResponse)

#undef ORVEX_DECODABLE

}  // namespace orvex::client
