#pragma once

#include <string>
#include <string_view>

namespace orvex::cli {

// Edit distance (insertions, deletions, substitutions) between two texts, byte-wise.
size_t editDistance(std::string_view a, std::string_view b);

// Whether a mistyped word should suggest a command name: within an edit distance
// of 2, or a prefix of it, ignoring letter case.
bool closeEnough(std::string_view typed, std::string_view name);

}  // namespace orvex::cli
