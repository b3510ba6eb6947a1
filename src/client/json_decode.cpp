#include "client/json_decode.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/json_fields.hpp"

namespace orvex::client {

namespace {

using Json = nlohmann::json;

// Takes the parser's events and stores each value straight into its member, so a reply
// is never held as a document tree: memory beyond the body is the records themselves.
//
// The stack holds only records and lists the record types know, so its depth is bounded
// by them; a value nobody asked for is skipped by counting its nesting, whatever its depth.
class RecordBuilder {
public:
    RecordBuilder(const JsonType& type, void* out, std::size_t bodySize)
        : topType_(type), top_(out), bodySize_(bodySize) {}

    const std::string& error() const { return error_; }

    bool null();
    bool boolean(bool b);
    bool number_integer(Json::number_integer_t n);
    bool number_unsigned(Json::number_unsigned_t n);
    bool number_float(Json::number_float_t d, const std::string& text);
    bool string(std::string& s);
    bool binary(Json::binary_t&) { return false; }  // only binary formats produce it
    bool start_object(std::size_t);
    bool key(std::string& name);
    bool end_object() { return endContainer(); }
    bool start_array(std::size_t);
    bool end_array() { return endContainer(); }
    bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& ex);

private:
    struct Frame {
        const JsonType* type;  // a record or a list
        void* target;
        const JsonField* field = nullptr;  // records: whose value comes next; null skips it
    };

    // Where the next value goes; a null type means nowhere (an unknown member).
    struct Slot {
        const JsonType* type;
        void* target;
    };

    Slot nextSlot();
    bool storeInteger(const Slot& slot, int64_t n);
    bool startContainer(JsonKind kind, std::string_view got);
    bool endContainer();
    bool mismatch(std::string_view got, const JsonType& want);
    std::string path() const;

    const JsonType& topType_;
    void* top_;
    std::size_t bodySize_;
    std::vector<Frame> frames_;
    std::size_t skipDepth_ = 0;  // > 0 while inside a skipped object or array
    std::string error_;
};

RecordBuilder::Slot RecordBuilder::nextSlot() {
    if (frames_.empty()) {
        return {&topType_, top_};  // the parser stops after the top value
    }
    Frame& f = frames_.back();
    if (f.type->kind == JsonKind::List) {
        return {f.type->element, f.type->append(f.target)};
    }
    if (f.field == nullptr) {
        return {nullptr, nullptr};
    }
    return {f.field->type, f.field->member(f.target)};
}

// Null empties what can be absent and leaves everything else as it is.
bool RecordBuilder::null() {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    if (slot.type->kind == JsonKind::OptionalString) {
        static_cast<std::optional<std::string>*>(slot.target)->reset();
    } else if (slot.type->kind == JsonKind::List) {
        slot.type->reset(slot.target, false);
    }
    return true;
}

bool RecordBuilder::boolean(bool b) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    if (slot.type->kind != JsonKind::Bool) {
        return mismatch("bool", *slot.type);
    }
    *static_cast<bool*>(slot.target) = b;
    return true;
}

bool RecordBuilder::number_integer(Json::number_integer_t n) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    return slot.type == nullptr || storeInteger(slot, n);
}

bool RecordBuilder::number_unsigned(Json::number_unsigned_t n) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        if (slot.type->kind == JsonKind::Number) {
            *static_cast<double*>(slot.target) = static_cast<double>(n);
            return true;
        }
        return mismatch("number " + std::to_string(n), *slot.type);
    }
    return storeInteger(slot, static_cast<int64_t>(n));
}

bool RecordBuilder::storeInteger(const Slot& slot, int64_t n) {
    if (slot.type->kind == JsonKind::Integer) {
        *static_cast<int64_t*>(slot.target) = n;
        return true;
    }
    if (slot.type->kind == JsonKind::Number) {
        *static_cast<double*>(slot.target) = static_cast<double>(n);
        return true;
    }
    return mismatch("number " + std::to_string(n), *slot.type);
}

// A fraction or an exponent never fits an integer member, even when its value is whole
// (1.0, 1e3); integers beyond 64 bits also arrive here.
bool RecordBuilder::number_float(Json::number_float_t d, const std::string& text) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    if (slot.type->kind != JsonKind::Number || !std::isfinite(d)) {
        return mismatch("number " + text, *slot.type);
    }
    *static_cast<double*>(slot.target) = d;
    return true;
}

bool RecordBuilder::string(std::string& s) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    // A copy holds exactly the text, where assigning into an empty string may reserve up
    // to twice as much: with a hundred thousand records that is megabytes.
    if (slot.type->kind == JsonKind::String) {
        *static_cast<std::string*>(slot.target) = std::string(s);
    } else if (slot.type->kind == JsonKind::OptionalString) {
        *static_cast<std::optional<std::string>*>(slot.target) = std::string(s);
    } else {
        return mismatch("string", *slot.type);
    }
    return true;
}

bool RecordBuilder::start_object(std::size_t) {
    return startContainer(JsonKind::Record, "object");
}

bool RecordBuilder::key(std::string& name) {
    if (skipDepth_ > 0) {
        return true;
    }
    Frame& f = frames_.back();
    f.field = nullptr;
    for (std::size_t i = 0; i < f.type->fieldCount; ++i) {
        if (f.type->fields[i].key == name) {
            f.field = &f.type->fields[i];
            break;
        }
    }
    return true;
}

bool RecordBuilder::start_array(std::size_t) {
    return startContainer(JsonKind::List, "array");
}

// An object or array opens a frame for the record or list expected there, or is skipped
// whole when nothing expects it.
bool RecordBuilder::startContainer(JsonKind kind, std::string_view got) {
    if (skipDepth_ > 0) {
        ++skipDepth_;
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        skipDepth_ = 1;
        return true;
    }
    if (slot.type->kind != kind) {
        return mismatch(got, *slot.type);
    }
    if (kind == JsonKind::List) {
        slot.type->reset(slot.target, true);
    }
    frames_.push_back({slot.type, slot.target});
    return true;
}

bool RecordBuilder::endContainer() {
    if (skipDepth_ > 0) {
        --skipDepth_;
    } else {
        frames_.pop_back();
    }
    return true;
}

// The parser counts the end of input as one more byte read, so a position past the body
// means the body stopped in the middle of a value.
bool RecordBuilder::parse_error(std::size_t position, const std::string&,
                                const Json::exception& ex) {
    if (position > bodySize_) {
        error_ = "unexpected end of JSON input";
        return false;
    }
    // what() reads "[json.exception.parse_error.101] parse error at line 1, column 2: <problem>"
    // or, for a number too large for a double, "[json.exception.out_of_range.406] <problem>".
    std::string_view problem = ex.what();
    if (const size_t tag = problem.find("] "); problem.starts_with('[') && tag != problem.npos) {
        problem.remove_prefix(tag + 2);
    }
    if (const size_t colon = problem.find(": ");
        problem.starts_with("parse error at") && colon != problem.npos) {
        problem.remove_prefix(colon + 2);
    }
    error_ = "invalid JSON at byte offset " + std::to_string(position == 0 ? 0 : position - 1) +
             ": " + std::string(problem);
    return false;
}

bool RecordBuilder::mismatch(std::string_view got, const JsonType& want) {
    error_ = "json: cannot unmarshal " + std::string(got) + " into ";
    error_ += frames_.empty() ? std::string("value") : "field \"" + path() + "\"";
    error_ += " of type " + std::string(want.name);
    return false;
}

// The member being filled, as "vms[2].memory_mb".
std::string RecordBuilder::path() const {
    std::string p;
    for (const Frame& f : frames_) {
        if (f.type->kind == JsonKind::List) {
            p += "[" + std::to_string(f.type->size(f.target) - 1) + "]";
        } else if (f.field != nullptr) {
            if (!p.empty()) {
                p += '.';
            }
            p += f.field->key;
        }
    }
    return p;
}

Result<> decodeRecord(std::string_view body, const JsonType& type, void* out) {
    RecordBuilder builder(type, out, body.size());
    bool ok = false;
    try {
        // Not strict: the parser stops after the first value and never looks at the rest.
        ok = Json::sax_parse(body.data(), body.data() + body.size(), &builder,
                             Json::input_format_t::json, false);
    } catch (const std::exception& e) {
        return fail(std::string("json: ") + e.what());
    }
    if (!ok) {
        return fail(builder.error().empty() ? std::string("json: invalid input") : builder.error());
    }
    return {};
}

}  // namespace

template <class R>
Result<R> decodeJSON(std::string_view body) {
    R out;
    if (auto decoded = decodeRecord(body, jsonTypeOf<R>(), &out); !decoded) {
        return std::unexpected(std::move(decoded.error()));
    }
    return out;
}

template <class R>
BodyDecoder decodeInto(R& out) {
    return [&out](std::string_view body) { return decodeRecord(body, jsonTypeOf<R>(), &out); };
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
