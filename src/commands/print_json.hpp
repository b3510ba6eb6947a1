#pragma once

#include <ostream>

#include "base/error.hpp"
#include "client/json_output.hpp"

namespace orvex::commands {

// Writes a record as the one JSON document of a --json option. Its failure is returned
// as it is, without a context of the command's.
template <class Record>
Result<> printJSON(std::ostream& out, const Record& record) {
    return client::writeJSON(out, record);
}

}  // namespace orvex::commands
