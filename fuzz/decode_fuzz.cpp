// libFuzzer target: arbitrary bytes as the body of a service reply. The first byte picks
// the record to decode into (and the status of an error reply); the rest is the body.
//
// Beyond not crashing, a body that decodes must survive a round trip: the record written
// as JSON decodes to the same record. A body that does not decode must say why.
//
// The scanner is also held against nlohmann's parser as a reference: both must accept the
// same texts and read the same values from them, and a body fed in two pieces, cut
// anywhere, must give what it gives whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "client/client.hpp"
#include "client/json_decode.hpp"
#include "client/json_fields.hpp"
#include "client/json_scanner.hpp"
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

// Builds the scanner's events into a document of the reference parser's kind.
class DocumentBuilder final : public JsonEvents {
public:
    nlohmann::json root;

    bool null() override { return put(nullptr); }
    bool boolean(bool b) override { return put(b); }
    bool integer(int64_t n) override { return put(n); }
    bool bigInteger(uint64_t n) override { return put(n); }
    bool number(double d, std::string_view) override { return put(d); }
    bool string(std::string_view s) override { return put(std::string(s)); }
    bool key(std::string_view name) override {
        key_ = std::string(name);
        return true;
    }
    bool beginObject() override { return open(nlohmann::json::object()); }
    bool endObject() override { return close(); }
    bool beginArray() override { return open(nlohmann::json::array()); }
    bool endArray() override { return close(); }

private:
    bool put(nlohmann::json v) {
        if (open_.empty()) {
            root = std::move(v);
        } else if (open_.back()->is_object()) {
            (*open_.back())[key_] = std::move(v);
        } else {
            open_.back()->push_back(std::move(v));
        }
        return true;
    }
    bool open(nlohmann::json v) {
        nlohmann::json* slot = nullptr;
        if (open_.empty()) {
            root = std::move(v);
            slot = &root;
        } else if (open_.back()->is_object()) {
            slot = &((*open_.back())[key_] = std::move(v));
        } else {
            open_.back()->push_back(std::move(v));
            slot = &open_.back()->back();
        }
        open_.push_back(slot);
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::vector<nlohmann::json*> open_;
    std::string key_;
};

struct Scanned {
    bool ok;
    std::string problem;
    nlohmann::json doc;
};

Scanned scanInTwo(std::string_view body, size_t cut) {
    DocumentBuilder b;
    JsonScanner scanner(b);
    JsonScanner::Status status = scanner.feed(body.substr(0, cut));
    if (status == JsonScanner::Status::Ok) {
        status = scanner.feed(body.substr(cut));
    }
    if (status == JsonScanner::Status::Ok) {
        status = scanner.finish();
    }
    if (status == JsonScanner::Status::Invalid && scanner.problem().empty()) {
        std::abort();
    }
    return {status == JsonScanner::Status::Ok, scanner.problem(), std::move(b.root)};
}

void scanAgainstReference(uint8_t selector, std::string_view body) {
    nlohmann::json reference;
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> sax(reference, false);
    const bool accepted = nlohmann::json::sax_parse(body.begin(), body.end(), &sax,
                                                    nlohmann::json::input_format_t::json, false);
    const Scanned whole = scanInTwo(body, body.size());
    if (whole.ok != accepted || (accepted && whole.doc != reference)) {
        std::abort();
    }
    const Scanned cut = scanInTwo(body, body.empty() ? 0 : selector % (body.size() + 1));
    if (cut.ok != whole.ok || cut.problem != whole.problem || cut.doc != whole.doc) {
        std::abort();
    }
}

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
    scanAgainstReference(data[0], body);
    return 0;
}
