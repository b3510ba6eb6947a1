#pragma once

#include <ostream>

#include "base/error.hpp"
#include "client/json_items.hpp"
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

// The same for a reply whose list was streamed into `items` instead of kept.
template <class Reply, class Item>
Result<> printJSON(std::ostream& out, const Reply& reply, const client::JSONItems<Item>& items) {
    const term::VerbatimOutput verbatim(out);
    return items.write(out, reply);
}

}  // namespace orvex::commands
