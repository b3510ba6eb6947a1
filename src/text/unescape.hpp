#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::text {

// Undoing the escapes a text may have been put in on its way back to us: a service that
// repeats what it was sent may do so inside a JSON string, an HTML page, or this
// program's own escaped output.

// The longest escape undone for one character, "&#x10FFFF;": a text escaped once is at
// most this many times as long.
inline constexpr size_t kWidestEscape = 10;

// One escape undone: where it stood in the text and where what it stands for stands in
// the result.
struct UndoneEscape {
    size_t in, inLength;
    size_t out, outLength;
};

// Undoes the escapes of `text`: \" \\ \/ \b \f \n \r \t, \uXXXX (a surrogate pair as one
// character), \xNN, the character references &#NN; and &#xHH;, and &amp; &lt; &gt; &quot;
// &apos; &sol; &plus; &equals; &NewLine; &Tab;. Anything else, an escape cut short among
// it, stays as it is. Writes the result to `out` and each escape undone to `undone`, in
// order; false when there was none (and `out` is then of no use).
bool undoEscapes(std::string_view text, std::string& out, std::vector<UndoneEscape>& undone);

// Where position `at` of a result stood in the text it was undone from: the start of the
// escape that holds it; with `end`, as the end of a piece, the end of the escape that
// holds at - 1.
size_t positionBeforeUndoing(const std::vector<UndoneEscape>& undone, size_t at, bool end);

}  // namespace orvex::text
