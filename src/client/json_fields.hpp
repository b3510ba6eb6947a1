#pragma once

// Every record's table (client/records/fields.hpp) as the JSON decoder and writers see it,
// and the client's list types as lists. Included only by the files that decode or write
// records, so that the tables are compiled there and not into every file that uses one.

#include "client/records/fields.hpp"
#include "client/records/list.hpp"
#include "json/schema.hpp"

namespace orvex::json {

template <class T>
struct JsonTypeOf<client::List<T>> {
    static constexpr JsonType type = jsonListType<T, JsonListOps<client::List<T>, T>>();
};

// Decoded like a List; there are no items to write.
template <class T>
struct JsonTypeOf<client::ItemStream<T>> {
    static constexpr JsonType type = jsonListType<T, JsonStreamOps<client::ItemStream<T>, T>>();
};

template <class Table>
struct JsonRows;

template <auto... Member, client::FieldKey... Key, client::Omit... Rule>
struct JsonRows<client::FieldTable<client::Field<Member, Key, Rule>...>> {
    static constexpr JsonField list[] = {jsonField<Member>(
        Key.view(), Rule == client::Omit::WhenEmpty ? JsonOmit::WhenEmpty : JsonOmit::Never)...};
};

// Any record with a table.
template <class R>
requires requires { typename R::Fields; }
struct JsonFields<R> : JsonRows<typename R::Fields> {};

}  // namespace orvex::json
