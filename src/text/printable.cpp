#include "text/printable.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace orvex::text {

namespace {

struct Range16 {
    std::uint16_t first, last;
};
struct Range32 {
    std::uint32_t first, last;
};

#include "text/unicode_printable.inc"

// Whether cp lies in one of the sorted, disjoint ranges: the first range that does not
// end before cp must begin at or before it.
template <class Range, std::size_t N>
bool inRanges(const Range (&ranges)[N], char32_t cp) {
    const Range* r = std::partition_point(std::begin(ranges), std::end(ranges),
                                          [cp](const Range& x) { return x.last < cp; });
    return r != std::end(ranges) && r->first <= cp;
}

}  // namespace

bool isPrintable(char32_t cp) {
    if (cp < 0x80) {
        return cp >= 0x20 && cp < 0x7F;
    }
    if (cp < 0x10000) {
        return inRanges(kPrintable16, cp);
    }
    return inRanges(kPrintable32, cp);
}

std::string_view printableUnicodeVersion() { return kPrintableUnicodeVersion; }

}  // namespace orvex::text
