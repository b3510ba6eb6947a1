#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvex::text {

// Looks at text eight bytes at a time, for the scanning loops that most of a large
// reply or table goes through. Each test sets the high bit of the bytes it finds; a byte
// above a found one may be flagged falsely (a borrow), never one below it, so the lowest
// flagged byte is always a true find.
namespace word_scan {

inline constexpr bool kUsable = std::endian::native == std::endian::little;
inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = 0x8080808080808080u;

inline uint64_t load(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Bytes below n (n at most 0x80).
inline uint64_t below(uint64_t w, unsigned char n) { return (w - kOnes * n) & ~w & kHighs; }

// Bytes equal to c.
inline uint64_t equal(uint64_t w, unsigned char c) { return below(w ^ (kOnes * c), 1); }

// Bytes from 0x80 up.
inline uint64_t high(uint64_t w) { return w & kHighs; }

// The index of the lowest flagged byte of a non-zero mask.
inline size_t lowest(uint64_t mask) { return static_cast<size_t>(std::countr_zero(mask)) / 8; }

}  // namespace word_scan

}  // namespace orvex::text
