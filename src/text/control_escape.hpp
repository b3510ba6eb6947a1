#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "text/word_scan.hpp"

namespace orvex::text {

// Text from elsewhere (the service above all) must not drive the terminal it is printed
// on: no retitling, clearing or cursor moves. Its control characters are therefore shown
// as visible escapes: C0 controls other than tab and newline, and DEL, as \xNN; C1
// controls (U+0080..U+009F in UTF-8) as \u00NN; and a byte 0x80..0x9F that is no part of
// valid UTF-8 as \xNN, since an 8-bit terminal reads 0x9B alone as CSI. Everything else,
// other bytes that are not UTF-8 included, is kept as it is.

// Escapes text[from, stop) and hands the result to `put` in order: the bytes kept as they
// are in runs as long as possible, each escape on its own. A UTF-8 sequence that begins
// before stop is read whole from `text`, so the walk can end up to three bytes past stop;
// returns where it ended. A sequence cut off by the end of `text` counts as bytes that are
// not UTF-8.
size_t escapeControls(std::string_view text, size_t from, size_t stop,
                      const std::function<void(std::string_view)>& put);

// The whole of text, escaped.
std::string escapeControls(std::string_view text);

// A value shown where one line holds one record (a table cell, a labelled field): tab,
// line feed and carriage return, and the line and paragraph separators U+2028 and U+2029,
// are shown as escapes as well (\x09, \x0a, \x0d, \u2028, \u2029), so that a value can
// neither shift a column nor forge a line. The other controls are left to escapeControls,
// which every output goes through.
std::string oneLine(std::string_view text);
void appendOneLine(std::string& out, std::string_view text);

// How many characters the character at text[i] shows as once escaped (one, or the length
// of its escape); sets `length` to its length in bytes.
size_t escapedWidthAt(std::string_view text, size_t i, size_t& length);

// The bytes of an eight-byte word that may need a look (word_scan flags): C0 controls,
// tab and newline among them, DEL, and everything from 0x80 up. A word without any is
// printable ASCII and is shown as it is. Per byte, the subtraction wraps below 0x20 and
// from 0xa0 up leaves the high bit, and the addition reaches 0x80 from 0x7f to 0xfe; a
// borrow or carry starts only at a flagged byte, so the lowest flag is always a true one.
inline uint64_t escapeSuspects(uint64_t word) {
    namespace ws = word_scan;
    return ((word - ws::kOnes * 0x20) | (word + ws::kOnes)) & ws::kHighs;
}

// Whether text is all printable ASCII, and so shown as it is, one column a byte: the
// common case of a value, told by looking at it a word at a time, the last word
// overlapping the one before it and a short text filled up with spaces.
inline bool isPrintableASCII(std::string_view text) {
    namespace ws = word_scan;
    if constexpr (ws::kUsable) {
        const size_t n = text.size();
        if (n < 8) {
            uint64_t word = ws::kOnes * ' ';
            std::memcpy(&word, text.data(), n);
            return escapeSuspects(word) == 0;
        }
        // A false flag follows a true one, so the flags of all words together are
        // none exactly when no byte is suspect.
        uint64_t found = escapeSuspects(ws::load(text.data() + n - 8));
        for (size_t i = 0; i + 8 < n; i += 8) {
            found |= escapeSuspects(ws::load(text.data() + i));
        }
        return found == 0;
    }
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace orvex::text
