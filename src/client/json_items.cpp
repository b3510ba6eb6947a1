/*
 * Keeps streamed list items as bare JSON value text and lays them out only when the reply's
 * document is written. add() turns an item into one line per member and appends it to a block;
 * write() checks for numbers JSON cannot hold, then walks the reply's fields and, at the stream
 * member, has writeItems() split the lines again and put back keys, commas and indentation. Both
 * sides go by the field table's order, so a line's position alone tells which member it is.
 */
#include "client/json_items.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "client/json_document.hpp"
#include "client/json_fields.hpp"
#include "client/records/projects.hpp"
#include "json/writer.hpp"
#include "text/json_string.hpp"

namespace orvex::client {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

template <class Item>
constexpr bool hasOnlyPlainMembers() {
    for (const json::JsonField& f : json::JsonFields<Item>::list) {
        if (f.type->kind == json::JsonKind::Record || f.type->kind == json::JsonKind::List) {
            return false;
        }
    }
    return true;
}

// JsonWriter's interface for one plain value: appends its JSON text as JsonWriter would
// write it. Records and lists never come here (hasOnlyPlainMembers).
class ValueText {
public:
    ValueText(std::string& out, std::string& error) : out_(out), error_(error) {}

    void beginObject() { assert(false); }
    void endObject() { assert(false); }
    void beginArray() { assert(false); }
    void endArray() { assert(false); }
    void key(std::string_view) { assert(false); }

    void value(std::string_view s) { text::appendJsonString(out_, s); }
    void value(bool b) { out_ += b ? "true" : "false"; }
    void value(int64_t n) {
        // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars cannot run
        // out of room.
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, n);
        out_.append(buf, res.ptr);
    }
    void value(double d) {
        if (std::isfinite(d)) {
            out_ += json::jsonNumber(d);
            return;
        }
        if (error_.empty()) {
            json::JsonWriter w;
            error_ = w.value(d).document().error().message();
        }
        // Keeps the value's line from being empty, which would read as a member left out; the
        // recorded error makes write() fail anyway.
        out_ += "null";
    }
    void null() { out_ += "null"; }

private:
    std::string& out_;
    std::string& error_;
};

// Each item goes to the writer as one object already laid out, its keys escaped and
// indented once for all: a long listing is mostly these few copies.
template <class Item>
void writeItems(json::JsonWriter& w, const std::vector<std::string>& blocks) {
    const json::JsonType& type = json::jsonTypeOf<Item>();
    // Taken inside the open array, so it is the items' own depth: with 2, members are indented by
    // 6 spaces and the closing brace by 4.
    const std::size_t depth = w.depth();
    std::vector<std::string> leads(type.fieldCount);  // before a member's value
    for (std::size_t m = 0; m < type.fieldCount; ++m) {
        leads[m] = "\n" + std::string(2 * (depth + 1), ' ');
        text::appendJsonString(leads[m], type.fields[m].key);
        leads[m] += ": ";
    }
    const std::string close = "\n" + std::string(2 * depth, ' ') + "}";
    std::string object;
    for (const std::string& block : blocks) {
        const char* p = block.data();
        const char* const end = p + block.size();
        while (p < end) {
            object.assign(1, '{');
            for (std::size_t m = 0; m < type.fieldCount; ++m) {
                // add() ends every member with a line feed, so one is found for each field. An
                // empty line skips its member: the lines "a", nothing and 7 give the first and
                // third members with one comma between them.
                const auto* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
                if (nl != p) {
                    if (object.size() > 1) {
                        object += ',';
                    }
                    object += leads[m];
                    object.append(p, nl);
                }
                p = nl + 1;
            }
            // Still only the opening brace when every member was left out; the object is then {}.
            object += object.size() > 1 ? std::string_view(close) : std::string_view("}");
            w.valueText(object);
        }
    }
}

}  // namespace

template <class Item>
void JSONItems<Item>::add(const Item& item) {
    static_assert(hasOnlyPlainMembers<Item>(), "items are held as their members' plain values");
    const json::JsonType& type = json::jsonTypeOf<Item>();
    item_.clear();
    ValueText text(item_, error_);
    for (std::size_t i = 0; i < type.fieldCount; ++i) {
        const json::JsonField& f = type.fields[i];
        const void* member = f.constMember(&item);
        if (f.omit == json::JsonOmit::Never || !json::jsonIsEmpty(*f.type, member)) {
            json::writeJsonValue(text, *f.type, member);
        }
        // Written for an omitted member too, or the later values would move to the wrong keys.
        item_ += '\n';
    }
    // An item is never split over two blocks, as writeItems() scans each block by itself; one
    // larger than kBlock gets a block reserved to its own size.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < item_.size()) {
        blocks_.emplace_back().reserve(std::max(kBlock, item_.size()));
    }
    blocks_.back() += item_;
    ++count_;
}

template <class Item>
void JSONItems<Item>::clear() {
    blocks_.clear();
    count_ = 0;
    // A bad number among dropped items must not fail the document of those that replace them.
    error_.clear();
}

template <class Item>
template <class Reply>
Result<> JSONItems<Item>::write(std::ostream& out, const Reply& reply) const {
    const json::JsonType& type = json::jsonTypeOf<Reply>();
    // The writer sends text to out as it goes, so the numbers are checked before it starts: the
    // items' through error_, the reply's other members through NumberCheck.
    std::string error = error_;
    detail::NumberCheck check;
    for (std::size_t i = 0; i < type.fieldCount && error.empty(); ++i) {
        const json::JsonField& f = type.fields[i];
        if (!f.type->isItemStream()) {
            json::writeJsonValue(check, *f.type, f.constMember(&reply));
            error = check.error();
        }
    }
    if (!error.empty()) {
        return fail(error);
    }
    json::JsonWriter w(out);
    w.beginObject();
    for (std::size_t i = 0; i < type.fieldCount; ++i) {
        const json::JsonField& f = type.fields[i];
        const void* member = f.constMember(&reply);
        if (!f.type->isItemStream()) {
            if (f.omit == json::JsonOmit::Never || !json::jsonIsEmpty(*f.type, member)) {
                w.key(f.key);
                json::writeJsonValue(w, *f.type, member);
            }
            continue;
        }
        assert(f.type->element == &json::jsonTypeOf<Item>());
        // The items were handed on and are not in the reply, so count_ tells whether the list is
        // empty.
        if (f.omit == json::JsonOmit::WhenEmpty && count_ == 0) {
            continue;
        }
        w.key(f.key);
        if (!f.type->present(member)) {
            w.null();
            continue;
        }
        w.beginArray();
        writeItems<Item>(w, blocks_);
        w.endArray();
    }
    w.endObject();
    auto rest = std::move(w).document();
    if (!rest) {
        return fail(rest.error());
    }
    out << *rest;
    return {};
}

// The items that commands stream, with the replies they come in.
template class JSONItems<VMResponse>;
// Instantiating the class does not instantiate its member templates, so each reply type needs a
// line like this.
template Result<> JSONItems<VMResponse>::write(std::ostream&, const ListVMsStream&) const;

}  // namespace orvex::client
