#pragma once

// How the records look as JSON, described once per record as a table of {JSON key,
// member pointer} (by the layer that holds the records) and turned by the templates here
// into plain data that the decoder and the writers walk at run time. So one decoder serves every
// record, and adding a member to a record is one line in its table.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::json {

enum class JsonKind { String, OptionalString, Integer, Number, Bool, Record, List };

// When the program leaves a member out of the JSON it writes.
enum class JsonOmit { Never, WhenEmpty };

struct JsonType;

struct JsonField {
    std::string_view key;
    const JsonType* type;
    void* (*member)(void* record);
    const void* (*constMember)(const void* record);
    JsonOmit omit;
};

struct JsonType {
    JsonKind kind;
    std::string_view name;  // as error messages call it: "string", "integer", "list", ...

    // Records: the members in field order.
    const JsonField* fields = nullptr;
    std::size_t fieldCount = 0;

    // Lists: the element type and how to reach the list through a void pointer.
    const JsonType* element = nullptr;
    std::size_t itemSize = 0;  // what an element costs the list it is kept in; 0 when none is kept
    void* (*append)(void* list) = nullptr;              // adds an empty element, returns it
    void (*reset)(void* list, bool present) = nullptr;  // drops the items, sets presence
    bool (*present)(const void* list) = nullptr;
    std::size_t (*size)(const void* list) = nullptr;
    const void* (*at)(const void* list, std::size_t i) = nullptr;
    // Item streams only: called when the element last appended is complete.
    void (*finished)(void* list) = nullptr;

    // A list whose items are handed on one by one rather than kept.
    constexpr bool isItemStream() const { return kind == JsonKind::List && finished != nullptr; }
};

// The table of a record: specialised by the layer that holds the records, to give
//   static constexpr JsonField list[] = {jsonField<&R::Member>("key"), ...};
template <class R>
struct JsonFields;

template <class T>
struct JsonTypeOf;

template <>
struct JsonTypeOf<std::string> {
    static constexpr JsonType type{JsonKind::String, "string"};
};

template <>
struct JsonTypeOf<std::optional<std::string>> {
    static constexpr JsonType type{JsonKind::OptionalString, "string"};
};

template <>
struct JsonTypeOf<int64_t> {
    static constexpr JsonType type{JsonKind::Integer, "integer"};
};

template <>
struct JsonTypeOf<double> {
    static constexpr JsonType type{JsonKind::Number, "number"};
};

template <>
struct JsonTypeOf<bool> {
    static constexpr JsonType type{JsonKind::Bool, "bool"};
};

// The operations of a list type L of items T that keeps its items: a vector `items` and a
// flag `present`.
template <class L, class T>
struct JsonListOps {
    static L& self(void* l) { return *static_cast<L*>(l); }
    static const L& self(const void* l) { return *static_cast<const L*>(l); }

    static void* append(void* l) { return &self(l).items.emplace_back(); }
    static void reset(void* l, bool present) {
        self(l).items.clear();
        self(l).present = present;
    }
    static bool present(const void* l) { return self(l).present; }
    static std::size_t size(const void* l) { return self(l).items.size(); }
    static const void* at(const void* l, std::size_t i) { return &self(l).items[i]; }
};

// Empties a value in place, member by member as its type describes it: texts keep the
// room they have, so a value filled again and again is not allocated again each time.
inline void jsonClear(const JsonType& type, void* value) {
    switch (type.kind) {
        case JsonKind::String:
            static_cast<std::string*>(value)->clear();
            return;
        case JsonKind::OptionalString:
            static_cast<std::optional<std::string>*>(value)->reset();
            return;
        case JsonKind::Integer:
            *static_cast<int64_t*>(value) = 0;
            return;
        case JsonKind::Number:
            *static_cast<double*>(value) = 0;
            return;
        case JsonKind::Bool:
            *static_cast<bool*>(value) = false;
            return;
        case JsonKind::List:
            type.reset(value, false);
            return;
        case JsonKind::Record:
            for (std::size_t i = 0; i < type.fieldCount; ++i) {
                jsonClear(*type.fields[i].type, type.fields[i].member(value));
            }
            return;
    }
}

// The operations of a list type S of items T that hands each item on as it is complete:
// the item being decoded `item`, a `count`, a flag `present`, and the callbacks `each`
// and `restart`.
template <class S, class T>
struct JsonStreamOps {
    static S& self(void* l) { return *static_cast<S*>(l); }
    static const S& self(const void* l) { return *static_cast<const S*>(l); }

    // The item is emptied rather than made afresh (T's members default to empty, as the
    // records' do), so its texts are allocated once for the whole list.
    static void* append(void* l) {
        jsonClear(JsonTypeOf<T>::type, &self(l).item);
        ++self(l).count;
        return &self(l).item;
    }
    static void reset(void* l, bool present) {
        if (self(l).count > 0 && self(l).restart) {
            self(l).restart();
        }
        self(l).count = 0;
        self(l).present = present;
    }
    static bool present(const void* l) { return self(l).present; }
    static std::size_t size(const void* l) { return self(l).count; }
    static void finished(void* l) {
        if (self(l).each) {
            self(l).each(self(l).item);
        }
    }
};

// The type of a list of T reached through Ops: at() where its items can be read back,
// finished() where they are handed on.
template <class T, class Ops>
constexpr JsonType jsonListType() {
    JsonType type{
        .kind = JsonKind::List,
        .name = "list",
        .element = &JsonTypeOf<T>::type,
        .append = &Ops::append,
        .reset = &Ops::reset,
        .present = &Ops::present,
        .size = &Ops::size,
    };
    if constexpr (requires { &Ops::at; }) {
        type.at = &Ops::at;
        type.itemSize = sizeof(T);
    }
    if constexpr (requires { &Ops::finished; }) {
        type.finished = &Ops::finished;
    }
    return type;
}

template <class R>
requires requires { JsonFields<R>::list; }
struct JsonTypeOf<R> {
    static constexpr JsonType type{
        .kind = JsonKind::Record,
        .name = "object",
        .fields = JsonFields<R>::list,
        .fieldCount = std::size(JsonFields<R>::list),
    };
};

template <class M>
struct JsonMemberPointer;

template <class C, class T>
struct JsonMemberPointer<T C::*> {
    using Owner = C;
    using Type = T;
};

template <auto M>
void* jsonMember(void* record) {
    using Owner = typename JsonMemberPointer<decltype(M)>::Owner;
    return &(static_cast<Owner*>(record)->*M);
}

template <auto M>
const void* jsonConstMember(const void* record) {
    using Owner = typename JsonMemberPointer<decltype(M)>::Owner;
    return &(static_cast<const Owner*>(record)->*M);
}

// One row of a record's table: jsonField<&VMResponse::MemoryMB>("memory_mb").
template <auto M>
constexpr JsonField jsonField(std::string_view key, JsonOmit omit = JsonOmit::Never) {
    using Type = typename JsonMemberPointer<decltype(M)>::Type;
    return JsonField{key, &JsonTypeOf<Type>::type, &jsonMember<M>, &jsonConstMember<M>, omit};
}

// Whether a member counts as empty for JsonOmit::WhenEmpty: "", absent, 0, false, or a
// list without items. A record is never empty.
inline bool jsonIsEmpty(const JsonType& type, const void* value) {
    switch (type.kind) {
        case JsonKind::String:
            return static_cast<const std::string*>(value)->empty();
        case JsonKind::OptionalString:
            return !static_cast<const std::optional<std::string>*>(value)->has_value();
        case JsonKind::Integer:
            return *static_cast<const int64_t*>(value) == 0;
        case JsonKind::Number:
            return *static_cast<const double*>(value) == 0;
        case JsonKind::Bool:
            return !*static_cast<const bool*>(value);
        case JsonKind::List:
            return type.size(value) == 0;
        case JsonKind::Record:
            return false;
    }
    return false;
}

// Writes a value through a writer with JsonWriter's interface (beginObject, key, value,
// null, ...): records as objects in field order with their omission rules, absent lists
// and optionals as null.
template <class Writer>
void writeJsonValue(Writer& w, const JsonType& type, const void* value) {
    switch (type.kind) {
        case JsonKind::String:
            w.value(std::string_view(*static_cast<const std::string*>(value)));
            return;
        case JsonKind::OptionalString: {
            const auto& opt = *static_cast<const std::optional<std::string>*>(value);
            if (opt) {
                w.value(std::string_view(*opt));
            } else {
                w.null();
            }
            return;
        }
        case JsonKind::Integer:
            w.value(*static_cast<const int64_t*>(value));
            return;
        case JsonKind::Number:
            w.value(*static_cast<const double*>(value));
            return;
        case JsonKind::Bool:
            w.value(*static_cast<const bool*>(value));
            return;
        case JsonKind::Record:
            w.beginObject();
            for (std::size_t i = 0; i < type.fieldCount; ++i) {
                const JsonField& f = type.fields[i];
                const void* member = f.constMember(value);
                if (f.omit == JsonOmit::WhenEmpty && jsonIsEmpty(*f.type, member)) {
                    continue;
                }
                w.key(f.key);
                writeJsonValue(w, *f.type, member);
            }
            w.endObject();
            return;
        case JsonKind::List:
            if (!type.present(value)) {
                w.null();
                return;
            }
            w.beginArray();
            for (std::size_t i = 0, n = type.size(value); i < n; ++i) {
                writeJsonValue(w, *type.element, type.at(value, i));
            }
            w.endArray();
            return;
    }
}

// The description of a record as the decoder and the writers use it.
template <class R>
constexpr const JsonType& jsonTypeOf() {
    return JsonTypeOf<R>::type;
}

}  // namespace orvex::json
