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

// Decodes one UTF-8 code point at s[i]; returns its length in bytes (0 for an invalid
// sequence, in which case cp is the byte itself).
size_t decodeUTF8(std::string_view s, size_t i, char32_t& cp);

// Appends the UTF-8 encoding of cp.
void appendUTF8(std::string& out, char32_t cp);

}  // namespace orvex::text
