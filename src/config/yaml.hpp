#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "config/config.hpp"

namespace orvex::config {

// Reads the YAML text of a configuration file over the values already in cfg: keys
// present replace them, unknown keys are ignored, a null value means empty. The error
// is the reader's message with its line: "line 3, column 1: ...".
Result<> decodeYAML(const std::string& text, Config& cfg);

// A text as a YAML scalar that reads back as exactly that text: plain where that is
// safe, otherwise double-quoted with escapes.
std::string yamlScalar(std::string_view s);

// Whether a plain (unquoted) scalar would read back as something other than s: empty,
// another type (true, null, 0x1F, 1e3, 2001-12-14, ...), or broken by YAML syntax.
bool needsQuotes(std::string_view s);

}  // namespace orvex::config
