#pragma once

#include <ostream>

#include "client/json_fields.hpp"
#include "text/json_writer.hpp"

// Shared by the client_records_*_test.cpp and client_ops_*_test.cpp files: GoogleTest
// prints a record that differs as its JSON (found by argument-dependent lookup), not as
// raw bytes.
namespace orvex::client {

template <class R>
requires requires { JsonFields<R>::list; }
void PrintTo(const R& record, std::ostream* os) {
    text::JsonWriter w;
    writeJsonValue(w, jsonTypeOf<R>(), &record);
    *os << w.document().value_or("<not JSON>");
}

}  // namespace orvex::client
