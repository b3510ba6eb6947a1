/*
 * Cuts over-long text to a byte limit that includes the ellipsis.
 */
#include "text/truncate.hpp"

namespace orvex::text {

std::string truncateString(std::string_view s, std::size_t limit) {
    constexpr std::string_view kEllipsis = "...";
    if (s.size() <= limit) {
        return std::string(s);
    }
    if (limit < kEllipsis.size()) {
        return std::string(kEllipsis.substr(0, limit));
    }
    // limit is at least 3 here, so the unsigned subtraction cannot wrap.
    std::string out(s.substr(0, limit - kEllipsis.size()));
    out += kEllipsis;
    return out;
}

}  // namespace orvex::text
