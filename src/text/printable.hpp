#pragma once

#include <string_view>

namespace orvex::text {

// Whether quoted text shows a code point as itself: the graphic characters of Unicode
// (letters, marks, numbers, punctuation, symbols) and the ASCII space. Everything else
// is escaped: control and format characters, separators and spaces other than the ASCII
// one, surrogates, private use, noncharacters and code points not yet assigned.
bool isPrintable(char32_t cp);

// The version of Unicode that isPrintable follows ("15.0.0").
std::string_view printableUnicodeVersion();

}  // namespace orvex::text
