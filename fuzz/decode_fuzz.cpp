// libFuzzer target: arbitrary bytes as the body of a service reply. The first byte picks
// the record to decode into (and the status of an error reply); the rest is the body.
//
// Beyond not crashing, a body that decodes must survive a round trip: the record written
// as JSON decodes to the same record. A body that does not decode must say why.
//
// Under tight limits a body decodes to the same record as under the real ones, or fails
// naming what was too large, or fails as it does under the real ones; and the scanner's
// verdict on the limits does not depend on the pieces the body comes in.
//
// The scanner is also held against nlohmann's parser as a reference: both must accept the
// same texts and read the same values from them, and a body fed in two pieces, cut
// anywhere, must give what it gives whole. The reference refuses strings that are not
// UTF-8 and unpaired surrogates, which the scanner reads as U+FFFD; it is handed the body
// with those written as U+FFFD already, by a plain rewrite of its own (repairStrings).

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
#include "http/message.hpp"
#include "json/decode.hpp"
#include "json/scanner.hpp"
#include "json/writer.hpp"

namespace {

using namespace orvex::client;
using namespace orvex::json;

// Small enough that the fuzzer's inputs meet every one of them.
constexpr JsonLimits kTight{.string = 8, .depth = 4, .held = 1024, .item = 64};

bool isLimitMessage(const std::string& m) {
    return m.find(" is longer than ") != std::string::npos ||
           m.find(" nests deeper than ") != std::string::npos ||
           m.find(" is larger than ") != std::string::npos;
}

template <class R>
void decodeWithinLimits(std::string_view body, const orvex::Result<R>& unbounded) {
    R out;
    const auto tight = decodeRecord(body, jsonTypeOf<R>(), &out, kTight);
    if (tight) {
        if (!unbounded || !(*unbounded == out)) {
            std::abort();
        }
        return;
    }
    const std::string& why = tight.error().message();
    if (why.empty() ||
        (!isLimitMessage(why) && (unbounded || unbounded.error().message() != why))) {
        std::abort();
    }
}

template <class R>
void decodeAndRoundTrip(std::string_view body) {
    const auto first = decodeJSON<R>(body);
    decodeWithinLimits<R>(body, first);
    if (!first) {
        if (first.error().message().empty()) {
            std::abort();
        }
        return;
    }
    orvex::json::JsonWriter w;
    orvex::json::writeJsonValue(w, orvex::json::jsonTypeOf<R>(), &*first);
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
    JsonScanner::Status status;
    std::string problem;
    nlohmann::json doc;
};

// The length of the maximal subpart at s[i] (a byte from 0x80 up): the longest start of
// a well-formed UTF-8 sequence there, at least one byte; `whole` says whether it is one.
size_t maximalSubpart(std::string_view s, size_t i, bool& whole) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lengths and second-byte ranges of well-formed sequences, by lead byte.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    }
    size_t n = 1;
    while (n < length && i + n < s.size()) {
        const auto c = static_cast<unsigned char>(s[i + n]);
        if (c < (n == 1 ? low : 0x80) || c > (n == 1 ? high : 0xBF)) {
            break;
        }
        ++n;
    }
    whole = length != 0 && n == length;
    return n;
}

// The four hexadecimal digits of a \u escape at s[i] (the backslash), or -1.
long escapedUnit(std::string_view s, size_t i) {
    if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') {
        return -1;
    }
    long unit = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        const char c = s[k];
        const int v = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (v < 0) {
            return -1;
        }
        unit = unit * 16 + v;
    }
    return unit;
}

// The body with, inside strings, each maximal subpart of bytes that are not UTF-8 written
// as the bytes of U+FFFD, and each \u escape of a surrogate without its other half as
// \ufffd. Everything else stays, so whatever the reference refused for another reason it
// still refuses.
std::string repairStrings(std::string_view s) {
    std::string out;
    bool inString = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const auto b = static_cast<unsigned char>(c);
        if (!inString || c == '"') {
            inString = inString ? false : c == '"';
            out += c;
            ++i;
        } else if (c == '\\') {
            const long unit = escapedUnit(s, i);
            const long next = escapedUnit(s, i + 6);
            if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                out.append(s.substr(i, 12));
                i += 12;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                out += "\\ufffd";
                i += 6;
            } else {
                out.append(s.substr(i, 2));  // any other escape, valid or not, as it is
                i += 2;
            }
        } else if (b >= 0x80) {
            bool whole = false;
            const size_t n = maximalSubpart(s, i, whole);
            out += whole ? std::string(s.substr(i, n)) : std::string("\xEF\xBF\xBD");
            i += n;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

Scanned scanInTwo(std::string_view body, size_t cut, const JsonLimits& limits = {}) {
    DocumentBuilder b;
    JsonScanner scanner(b, limits);
    JsonScanner::Status status = scanner.feed(body.substr(0, cut));
    if (status == JsonScanner::Status::Ok) {
        status = scanner.feed(body.substr(cut));
    }
    if (status == JsonScanner::Status::Ok) {
        status = scanner.finish();
    }
    if (status != JsonScanner::Status::Ok && scanner.problem().empty()) {
        std::abort();
    }
    return {status == JsonScanner::Status::Ok, status, scanner.problem(), std::move(b.root)};
}

void scanAgainstReference(uint8_t selector, std::string_view body) {
    const std::string repaired = repairStrings(body);
    nlohmann::json reference;
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> sax(reference, false);
    const bool accepted = nlohmann::json::sax_parse(repaired.begin(), repaired.end(), &sax,
                                                    nlohmann::json::input_format_t::json, false);
    const Scanned whole = scanInTwo(body, body.size());
    if (whole.ok != accepted || (accepted && whole.doc != reference)) {
        std::abort();
    }
    const size_t at = body.empty() ? 0 : selector % (body.size() + 1);
    const Scanned cut = scanInTwo(body, at);
    if (cut.ok != whole.ok || cut.problem != whole.problem || cut.doc != whole.doc) {
        std::abort();
    }
    const Scanned tightWhole = scanInTwo(body, body.size(), kTight);
    const Scanned tightCut = scanInTwo(body, at, kTight);
    if (tightCut.status != tightWhole.status || tightCut.problem != tightWhole.problem ||
        (tightWhole.ok && tightWhole.doc != whole.doc)) {
        std::abort();
    }
}

// The service's error reply: the message is never empty for a status that has a reason
// phrase, and the code is the body's own.
void parseErrorReply(uint8_t selector, std::string_view body) {
    const int status = 400 + selector % 200;
    const orvex::APIError e = parseError(orvex::http::Response{status, std::string(body)});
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
