#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace orvex::config {

// The system's text for an errno value, in lower case as users see it elsewhere:
// "permission denied", "is a directory".
std::string osMessage(int err);

// "<op> <path>: <system text>", e.g. "open /x: permission denied".
Error pathError(std::string_view op, std::string_view path, int err);

}  // namespace orvex::config
