/*
 * Makes up a name for a key that was given none, and finds the fingerprint in a service message.
 * Names are two words picked with the system's random source through randInt, which falls back to
 * 0 instead of failing, so a name always results.
 */
#include <sys/random.h>
#include <array>
#include <cerrno>
#include <cstdint>

#include "commands/ssh_key/ssh_key.hpp"

namespace orvex::commands {

namespace {

constexpr std::array<const char*, 30> kFirstWords = {
    "quick", "bright", "calm",  "dark",   "eager",  "fair",  "gentle", "happy", "iron",  "jolly",
    "keen",  "light",  "merry", "noble",  "orange", "proud", "quiet",  "rapid", "swift", "tall",
    "ultra", "vivid",  "warm",  "xenial", "young",  "azure", "brave",  "coral", "dusty", "ember",
};

constexpr std::array<const char*, 30> kSecondWords = {
    "fox",  "moon", "star", "wave", "tree", "bird", "leaf", "rock", "wind", "fire",
    "lake", "peak", "rain", "snow", "sun",  "wolf", "bear", "hawk", "deer", "owl",
    "fern", "pine", "oak",  "elm",  "ash",  "jade", "ruby", "onyx", "opal", "gold",
};

// Repeats until all eight bytes are filled, since a call may deliver fewer or be interrupted by a
// signal. Any other error gives false, and value may then be partly filled.
bool randomWord(uint64_t& value) {
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Gives a number from 0 to n - 1. For n of 1 or less it gives 0, which also keeps the modulus
// below from dividing by zero.
int64_t randInt(int64_t n) {
    if (n <= 1) {
        return 0;
    }
    const auto bound = static_cast<uint64_t>(n);
    // Values below this threshold would make the low residues more likely than the
    // high ones; drawing again instead keeps every result equally likely.
    const uint64_t threshold = (0 - bound) % bound;
    // For n = 30 the threshold is 2^64 mod 30 = 16: the values 0 to 15 are drawn again, and the
    // count of those left is a multiple of 30.
    for (;;) {
        uint64_t value = 0;
        if (!randomWord(value)) {
            // 0 is a valid index for any non-empty list, so callers need no error path.
            return 0;
        }
        if (value >= threshold) {
            return static_cast<int64_t>(value % bound);
        }
    }
}

// Indexes 2 and 5 give "calm-bird". There are 30 * 30 = 900 names and no check against those in
// use, so a name can repeat.
std::string generateKeyName() {
    const auto first = static_cast<size_t>(randInt(kFirstWords.size()));
    const auto second = static_cast<size_t>(randInt(kSecondWords.size()));
    return std::string(kFirstWords[first]) + "-" + kSecondWords[second];
}

std::string extractFingerprint(std::string_view text) {
    const size_t start = text.find("SHA256:");
    if (start == std::string_view::npos) {
        return "";
    }
    const size_t end = text.find_first_of(" \t\n", start);
    // In "key SHA256:abc exists" start is 4 and end is 14, which gives the ten characters
    // "SHA256:abc". When no blank follows, npos as the length takes the rest of the text.
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace orvex::commands
