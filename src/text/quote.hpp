#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex::text {

// "%q" of a text: double quotes, with backslash escapes for quotes, backslashes,
// control and non-printable characters, and \x escapes for bytes that are not UTF-8.
std::string quote(std::string_view s);

// "%q" of the character that a non-empty s starts with, single-quoted: 'x', '\n', the
// whole of a multi-byte character ('é'), or '\xNN' for a byte that starts no UTF-8
// character.
std::string quoteFirstChar(std::string_view s);

// "%#q" of a list of words: [`a` `b`], each word back-quoted where it can be,
// otherwise double-quoted as by quote().
std::string backQuoteList(const std::vector<std::string>& words);

}  // namespace orvex::text
