#pragma once

#include <string_view>

namespace orvex::text {

// s without leading and trailing white space, Unicode white space included (a no-break
// space counts), so an answer of only blanks reads as empty however it was typed.
std::string_view trimSpace(std::string_view s);

// Whether s is empty once trimmed.
bool isBlank(std::string_view s);

}  // namespace orvex::text
