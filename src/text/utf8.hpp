#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::text {

// Decodes one UTF-8 code point at s[i]; returns its length in bytes (0 for an invalid
// sequence, in which case cp is the byte itself).
size_t decodeUTF8(std::string_view s, size_t i, char32_t& cp);

// Appends the UTF-8 encoding of cp.
void appendUTF8(std::string& out, char32_t cp);

}  // namespace orvex::text
