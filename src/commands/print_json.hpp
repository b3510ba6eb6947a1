#pragma once

#include <ostream>

#include "base/error.hpp"
#include "client/json_output.hpp"
#include "term/output_filter.hpp"

namespace orvex::commands {

// Writes a record as the one JSON document of a --json option. Its failure is returned
// as it is, without a context of the command's. The document escapes its strings itself
// and goes out byte for byte as written.
template <class Record>
Result<> printJSON(std::ostream& out, const Record& record) {
    const term::VerbatimOutput verbatim(out);
    return client::writeJSON(out, record);
}

}  // namespace orvex::commands
