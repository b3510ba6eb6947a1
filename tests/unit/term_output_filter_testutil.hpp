#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "term/output_filter.hpp"

namespace orvex::term {

// What reaches the terminal through an OutputFilter when `text` is written in pieces of
// `piece` bytes and then flushed.
inline std::string throughFilter(std::string_view text, size_t piece) {
    std::ostringstream target;
    OutputFilter filter(*target.rdbuf());
    std::ostream out(&filter);
    for (size_t i = 0; i < text.size(); i += piece) {
        out << text.substr(i, piece);
    }
    out.flush();
    return target.str();
}

}  // namespace orvex::term
