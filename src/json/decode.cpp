#include "json/decode.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "json/scanner.hpp"

namespace orvex::json {

namespace {

// Takes the scanner's events and stores each value straight into its member, so a reply
// is never held as a document tree, and the body need not be held whole either.
//
// The stack holds only records and lists the record types know, so its depth is bounded
// by them; a value nobody asked for is skipped by counting its nesting, whatever its depth.
//
// What the record comes to hold is counted as it is stored (the bytes of each string, the
// size of each list item) and held to limits.held; a list whose items are handed on
// holds each of them to limits.item instead, and none of them counts once handed on.
class RecordBuilder final : public JsonEvents {
public:
    RecordBuilder(const JsonType& type, void* out, const JsonLimits& limits)
        : topType_(type), top_(out), limits_(limits) {}

    const std::string& error() const { return error_; }

    // The member the next value goes to, as "vms[2].memory_mb"; "" when it goes nowhere.
    std::string memberAhead() const;

    bool null() override;
    bool boolean(bool b) override;
    bool integer(int64_t n) override;
    bool bigInteger(uint64_t n) override;
    bool number(double d, std::string_view text) override;
    bool string(std::string_view s) override;
    bool key(std::string_view name) override;
    bool beginObject() override { return startContainer(JsonKind::Record, "object"); }
    bool endObject() override { return endContainer(); }
    bool beginArray() override { return startContainer(JsonKind::List, "array"); }
    bool endArray() override { return endContainer(); }

private:
    struct Frame {
        const JsonType* type;  // a record or a list
        void* target;
        const JsonField* field = nullptr;  // records: whose value comes next; null skips it
        std::size_t nextField = 0;         // records: where the next key is looked for first
        std::size_t heldBefore = 0;        // item streams: what was held when the list began
    };

    // Where the next value goes; a null type means nowhere (an unknown member).
    struct Slot {
        const JsonType* type;
        void* target;
    };

    Slot nextSlot();
    bool valueStored();
    bool storeInteger(const Slot& slot, int64_t n);
    bool startContainer(JsonKind kind, std::string_view got);
    bool endContainer();
    bool mismatch(std::string_view got, const JsonType& want);
    bool hold(std::size_t bytes);
    [[gnu::cold, gnu::noinline]] bool overLimit();
    std::string path(std::size_t frames, bool ahead) const;

    const JsonType& topType_;
    void* top_;
    const JsonLimits& limits_;
    std::size_t held_ = 0;
    std::vector<Frame> frames_;
    std::size_t streamFrame_ = 0;  // 1 + the index of the innermost item stream's frame; 0: none
    std::size_t skipDepth_ = 0;    // > 0 while inside a skipped object or array
    std::string error_;
};

// A scanner and the builder it feeds: the body goes in piece by piece.
class PieceDecoder final : public RecordDecoder {
public:
    PieceDecoder(const JsonType& type, void* out, const JsonLimits& limits)
        : limits_(limits), builder_(type, out, limits_), scanner_(builder_, limits_) {}

    Result<> feed(std::string_view piece) override { return outcome(scanner_.feed(piece)); }
    Result<> finish() override { return outcome(scanner_.finish()); }

private:
    Result<> outcome(JsonScanner::Status status) const {
        switch (status) {
            case JsonScanner::Status::Ok:
                return {};
            case JsonScanner::Status::Invalid:
                return fail(scanner_.problem());
            case JsonScanner::Status::TooLarge:
                return fail(tooLarge());
            case JsonScanner::Status::Stopped:
                break;
        }
        return fail(builder_.error());
    }

    // A value too long for its member is named by the member where it has one.
    std::string tooLarge() const {
        const std::string member = scanner_.valueTooLarge() ? builder_.memberAhead() : "";
        if (member.empty()) {
            return scanner_.problem();
        }
        return "member \"" + member + "\" is longer than " + sizeText(limits_.string);
    }

    JsonLimits limits_;
    RecordBuilder builder_;
    JsonScanner scanner_;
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

// Counts an item that a list keeps, and tells a list that hands its items on as they are
// decoded that one is complete: what that item held is then held no more.
bool RecordBuilder::valueStored() {
    if (frames_.empty() || frames_.back().type->kind != JsonKind::List) {
        return true;
    }
    const Frame& f = frames_.back();
    if (f.type->finished != nullptr) {
        f.type->finished(f.target);
        held_ = f.heldBefore;
        return true;
    }
    return hold(f.type->itemSize);
}

// Counts what a stored value holds; fails past the limit of the whole record, or of the
// item being handed on when there is one.
bool RecordBuilder::hold(std::size_t bytes) {
    held_ += bytes;
    const bool within = streamFrame_ > 0
                            ? held_ - frames_[streamFrame_ - 1].heldBefore <= limits_.item
                            : held_ <= limits_.held;
    return within || overLimit();
}

// Kept apart from hold, which every stored value goes through, so that it stays small.
bool RecordBuilder::overLimit() {
    if (streamFrame_ > 0) {
        error_ = "record \"" + path(streamFrame_, false) + "\" is larger than " +
                 sizeText(limits_.item) + " once decoded";
    } else {
        error_ = "reply is larger than " + sizeText(limits_.held) + " once decoded";
    }
    return false;
}

// Null leaves a member at its empty value (an absent list or text where it can be
// absent). The member may have been given before: the last one counts.
bool RecordBuilder::null() {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    switch (slot.type->kind) {
        case JsonKind::String:
            static_cast<std::string*>(slot.target)->clear();
            break;
        case JsonKind::OptionalString:
            static_cast<std::optional<std::string>*>(slot.target)->reset();
            break;
        case JsonKind::Integer:
            *static_cast<int64_t*>(slot.target) = 0;
            break;
        case JsonKind::Number:
            *static_cast<double*>(slot.target) = 0;
            break;
        case JsonKind::Bool:
            *static_cast<bool*>(slot.target) = false;
            break;
        case JsonKind::List:
            slot.type->reset(slot.target, false);
            break;
        case JsonKind::Record:
            break;  // no record holds another as a member, only in lists, where each is new
    }
    return valueStored();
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
    return valueStored();
}

bool RecordBuilder::integer(int64_t n) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    return slot.type == nullptr || (storeInteger(slot, n) && valueStored());
}

bool RecordBuilder::bigInteger(uint64_t n) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    if (slot.type->kind != JsonKind::Number) {
        return mismatch("number " + std::to_string(n), *slot.type);
    }
    *static_cast<double*>(slot.target) = static_cast<double>(n);
    return valueStored();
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
// (1.0, 1e3); integers beyond 64 bits also arrive here. So does -0, which is an integer's
// plain 0 and keeps its sign only in a double.
bool RecordBuilder::number(double d, std::string_view text) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    if (slot.type->kind == JsonKind::Integer && text == "-0") {
        return storeInteger(slot, 0) && valueStored();
    }
    if (slot.type->kind != JsonKind::Number) {
        return mismatch("number " + std::string(text), *slot.type);
    }
    *static_cast<double*>(slot.target) = d;
    return valueStored();
}

bool RecordBuilder::string(std::string_view s) {
    if (skipDepth_ > 0) {
        return true;
    }
    const Slot slot = nextSlot();
    if (slot.type == nullptr) {
        return true;
    }
    if ((slot.type->kind == JsonKind::String || slot.type->kind == JsonKind::OptionalString) &&
        !hold(s.size())) {
        return false;
    }
    if (slot.type->kind == JsonKind::String) {
        // A fresh string holds exactly the text, where assigning into an empty one may
        // reserve up to twice as much: with a hundred thousand records that is megabytes.
        // Room the member already has is used, though: a streamed item is decoded into
        // the same members again and again.
        auto& member = *static_cast<std::string*>(slot.target);
        if (s.size() <= member.capacity()) {
            member.resize_and_overwrite(s.size(), [s](char* to, std::size_t n) {
                std::copy_n(s.data(), n, to);
                return n;
            });
        } else {
            member = std::string(s);
        }
    } else if (slot.type->kind == JsonKind::OptionalString) {
        *static_cast<std::optional<std::string>*>(slot.target) = std::string(s);
    } else {
        return mismatch("string", *slot.type);
    }
    return valueStored();
}

bool RecordBuilder::key(std::string_view name) {
    if (skipDepth_ > 0) {
        return true;
    }
    // Replies list the members of a record in the same order every time, most often the
    // order of its table: the field after the last one found is tried first.
    Frame& f = frames_.back();
    const std::size_t count = f.type->fieldCount;
    f.field = nullptr;
    std::size_t i = f.nextField < count ? f.nextField : 0;
    for (std::size_t tried = 0; tried < count; ++tried) {
        if (f.type->fields[i].key == name) {
            f.field = &f.type->fields[i];
            f.nextField = i + 1;
            break;
        }
        if (++i == count) {
            i = 0;
        }
    }
    return true;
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
    frames_.back().heldBefore = held_;
    if (frames_.back().type->isItemStream()) {
        streamFrame_ = frames_.size();
    }
    return true;
}

bool RecordBuilder::endContainer() {
    if (skipDepth_ > 0) {
        --skipDepth_;
        return true;
    }
    frames_.pop_back();
    if (streamFrame_ > frames_.size()) {
        streamFrame_ = 0;
        for (std::size_t i = frames_.size(); i-- > 0 && streamFrame_ == 0;) {
            if (frames_[i].type->isItemStream()) {
                streamFrame_ = i + 1;
            }
        }
    }
    return valueStored();
}

bool RecordBuilder::mismatch(std::string_view got, const JsonType& want) {
    error_ = "json: cannot unmarshal " + std::string(got) + " into ";
    error_ +=
        frames_.empty() ? std::string("value") : "field \"" + path(frames_.size(), false) + "\"";
    error_ += " of type " + std::string(want.name);
    return false;
}

std::string RecordBuilder::memberAhead() const {
    if (skipDepth_ > 0 || frames_.empty()) {
        return "";
    }
    const Frame& f = frames_.back();
    if (f.type->kind == JsonKind::Record && f.field == nullptr) {
        return "";
    }
    return path(frames_.size(), true);
}

// The member being filled in the first `frames` frames, as "vms[2].memory_mb"; `ahead`
// names the next item of the innermost list rather than its last one.
std::string RecordBuilder::path(std::size_t frames, bool ahead) const {
    std::string p;
    for (std::size_t i = 0; i < frames; ++i) {
        const Frame& f = frames_[i];
        if (f.type->kind == JsonKind::List) {
            const bool next = ahead && i + 1 == frames;
            p += "[" + std::to_string(f.type->size(f.target) - (next ? 0 : 1)) + "]";
        } else if (f.field != nullptr) {
            if (!p.empty()) {
                p += '.';
            }
            p += f.field->key;
        }
    }
    return p;
}

}  // namespace

std::shared_ptr<RecordDecoder> recordDecoder(const JsonType& type, void* out,
                                             const JsonLimits& limits) {
    return std::make_shared<PieceDecoder>(type, out, limits);
}

Result<> decodeRecord(std::string_view body, const JsonType& type, void* out,
                      const JsonLimits& limits) {
    PieceDecoder decoder(type, out, limits);
    if (auto fed = decoder.feed(body); !fed) {
        return fed;
    }
    return decoder.finish();
}

}  // namespace orvex::json
