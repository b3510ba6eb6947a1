#pragma once

#include "json/list.hpp"

namespace orvex::client {

// The list members of the records are JSON's lists, which remember whether the reply
// had the member at all.
using json::ItemStream;
using json::List;

}  // namespace orvex::client
