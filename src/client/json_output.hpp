#pragma once

#include <ostream>

#include "base/error.hpp"

namespace orvex::client {

// Writes the --json document of a record with a field table to `out`: two-space
// indentation, members in field order with the record's omission rules, absent lists as
// null and empty ones as [], and a newline at the end. Members the reply had but the
// record does not know are gone. The document goes out in pieces as it is made, so it is
// never held whole. Fails only on a number JSON cannot hold (NaN, infinities), which a
// decoded reply never has, and then before anything is written.
//
// Defined in json_output.cpp for the service's records that commands write; a record of
// a command's own gets its writer in its own source, which includes
// client/json_document.hpp and instantiates this template there.
template <class R>
Result<> writeJSON(std::ostream& out, const R& record);

}  // namespace orvex::client
