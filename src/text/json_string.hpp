#pragma once

#include <string>
#include <string_view>

namespace orvex::text {

// A string as a JSON string literal, quotes included: escaped so the text is safe to
// embed in HTML as well (<, > and & as \u003c, \u003e, \u0026; U+2028 and U+2029
// escaped) and to show on a terminal (DEL and the C1 controls as \u007f to \u009f), and
// bytes that are not UTF-8 as \ufffd.
void appendJsonString(std::string& out, std::string_view s);

}  // namespace orvex::text
