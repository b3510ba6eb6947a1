/*
 * Decides whether a mistyped word is near enough to a command name to suggest it.
 */
#include "cli/suggest.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace orvex::cli {

size_t editDistance(std::string_view a, std::string_view b) {
    // One row of the distance table is enough: after round i, row[j] is the distance from a's
    // first i bytes to b's first j.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool closeEnough(std::string_view typed, std::string_view name) {
    const std::string t = lower(typed);
    const std::string n = lower(name);
    // A swap costs two edits, so "lsit" still suggests "list"; an empty word is a prefix of every
    // name.
    return editDistance(t, n) <= 2 || n.starts_with(t);
}

}  // namespace orvex::cli
