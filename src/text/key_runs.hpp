#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/word_scan.hpp"

namespace orvex::text {

// A private key is masked wherever a run of this many bytes of it appears, also when an
// echo wraps it at other columns or cuts it short. Its text is base64, six bits a byte:
// a run of 16 holds 96 bits, so the chance that a word or ID of the output repeats one of
// the few thousand runs of a key by accident is below 2^-70 even over gigabytes. The
// parts of a key that are not random are no nearer: its zero-filled fields make at most
// eleven equal letters in a row ("AAAAAAAAAAAB"), and its fixed headers are text that
// only an echo of a key holds. A shorter run would come close to those fields.
inline constexpr size_t kShortestRun = 16;

// Whether c is a byte a key's text is made of (base64).
bool isKeyRunByte(char c);

// A set of text pieces of eight or sixteen bytes, as one or two words (the second 0 for
// eight): open addressing, a slot whose first word is 0 free, as a piece of a key holds
// no zero byte.
class PieceSet {
public:
    bool empty() const { return count_ == 0; }
    void add(uint64_t a, uint64_t b);
    bool contains(uint64_t a, uint64_t b) const;

private:
    struct Slot {
        uint64_t a = 0, b = 0;
    };

    size_t slotOf(uint64_t a, uint64_t b) const;
    void grow();

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// Every run of kShortestRun bytes of the private keys, and every eight bytes of those
// runs: a text is looked up eight bytes at every eighth place, and only where those are
// part of a key are the runs around them looked up (a run of sixteen holds the eight
// bytes at one such place).
class KeyRuns {
public:
    static_assert(kShortestRun == 16, "a run is looked up as two words");

    bool empty() const { return runs_.empty(); }

    // Adds every run of `text`, which holds only bytes of a key's text.
    void addRunsOf(std::string_view text);

    // Calls `found(p)` for each p in [from, to - kShortestRun], in order, where a run of a
    // key begins; text[from, to) holds only bytes of a key's text.
    template <typename Found>
    void find(const char* text, size_t from, size_t to, Found&& found) const {
        size_t next = from;  // the first place not yet looked up
        for (size_t q = from; q + 8 <= to; q += 8) {
            if (!eights_.contains(word_scan::load(text + q), 0)) {
                continue;
            }
            for (size_t p = std::max(next, q >= from + 7 ? q - 7 : from);
                 p <= q && p + kShortestRun <= to; ++p) {
                if (runs_.contains(word_scan::load(text + p), word_scan::load(text + p + 8))) {
                    found(p);
                }
                next = p + 1;
            }
        }
    }

private:
    PieceSet runs_;
    PieceSet eights_;
};

}  // namespace orvex::text
