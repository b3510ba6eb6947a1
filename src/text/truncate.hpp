#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::text {

// Shortens a text for a table cell: one of at most limit bytes is returned unchanged, a
// longer one becomes its first limit-3 bytes and "...", exactly limit bytes long. The
// cut counts bytes and may fall inside a UTF-8 character. Below a limit of 3 there is
// no room for any text, and a longer text becomes the first limit dots.
std::string truncateString(std::string_view s, std::size_t limit);

}  // namespace orvex::text
