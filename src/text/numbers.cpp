#include "text/numbers.hpp"

#include <charconv>

namespace orvex::text {

std::string formatFixed2(double d) {
    // The largest double has 309 integer digits.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 2);
    return std::string(buf, res.ptr);
}

}  // namespace orvex::text
