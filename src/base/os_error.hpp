#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace orvex {

// "<op> <path>: <system text>", e.g. "open /x: permission denied".
Error pathError(std::string_view op, std::string_view path, int err);

}  // namespace orvex
