#pragma once

#include <cstddef>
#include <string_view>

// The words of a record's field table, written in the record's struct beside its members:
//
//   using Fields = FieldTable<Field<&MeResponse::ID, "id">,
//                             Field<&MeResponse::CreatedAt, "created_at">>;
//
// They are only declared here, so a file that merely uses a record pays nothing for its
// table; client/json_fields.hpp turns a table into what the JSON decoder and writers walk,
// in the files that decode or write records.
namespace orvex::client {

// A JSON key as a template argument.
template <std::size_t N>
struct FieldKey {
    char text[N];

    constexpr FieldKey(const char (&key)[N]) {  // NOLINT: implicit, so a row reads "id"
        for (std::size_t i = 0; i < N; ++i) {
            text[i] = key[i];
        }
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// When the program leaves a member out of the JSON it writes (--json, request bodies):
// never, or when it is "", absent, 0, false or a list without items.
enum class Omit { Never, WhenEmpty };

// One row: the member, its JSON key, and its omission rule.
template <auto Member, FieldKey Key, Omit Rule = Omit::Never>
struct Field;

// The rows of a record in field order.
template <class... Rows>
struct FieldTable;

}  // namespace orvex::client
