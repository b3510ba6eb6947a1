#pragma once

#include <ostream>

#include "client/json_fields.hpp"
#include "json/writer.hpp"

// Shared by the client_records_*_test.cpp and client_ops_*_test.cpp files: GoogleTest
// prints a record that differs as its JSON (found by argument-dependent lookup), not as
// raw bytes.
namespace orvex::client {

template <class R>
requires requires { json::JsonFields<R>::list; }
void PrintTo(const R& record, std::ostream* os) {
    json::JsonWriter w;
    json::writeJsonValue(w, json::jsonTypeOf<R>(), &record);
    *os << w.document().value_or("<not JSON>");
}

}  // namespace orvex::client
