#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "json/scanner.hpp"
#include "json/schema.hpp"

namespace orvex::json {

// Takes the scanner's events and stores each value straight into its member, so a reply
// is never held as a document tree, and the body need not be held whole either.
//
// The stack holds only records and lists the record types know, so its depth is bounded
// by them; a value nobody asked for is skipped by counting its nesting, whatever its depth.
class RecordBuilder final : public JsonEvents {
public:
    RecordBuilder(const JsonType& type, void* out) : topType_(type), top_(out) {}

    const std::string& error() const { return error_; }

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
    std::string path() const;

    const JsonType& topType_;
    void* top_;
    std::vector<Frame> frames_;
    std::size_t skipDepth_ = 0;  // > 0 while inside a skipped object or array
    std::string error_;
};

// A scanner and the builder it feeds: the body goes in piece by piece.
class RecordDecoder {
public:
    RecordDecoder(const JsonType& type, void* out) : builder_(type, out), scanner_(builder_) {}

    Result<> feed(std::string_view piece) { return outcome(scanner_.feed(piece)); }
    Result<> finish() { return outcome(scanner_.finish()); }

private:
    Result<> outcome(JsonScanner::Status status) const {
        switch (status) {
            case JsonScanner::Status::Ok:
                return {};
            case JsonScanner::Status::Invalid:
                return fail(scanner_.problem());
            case JsonScanner::Status::Stopped:
                break;
        }
        return fail(builder_.error());
    }

    RecordBuilder builder_;
    JsonScanner scanner_;
};

// Decodes a whole body into the record at `out` that `type` describes.
Result<> decodeRecord(std::string_view body, const JsonType& type, void* out);

}  // namespace orvex::json
