/*
 * Keeps fragments of keys in open-addressed hash tables, each piece of text packed into one or two
 * words. A key is cut into overlapping pieces at every byte offset, so a fragment is found
 * wherever it starts. Pieces are never removed, which lets a free slot end a probe.
 */
#include "text/key_runs.hpp"

#include <array>

namespace orvex::text {

namespace {

constexpr std::array<bool, 256> kRunBytes = [] {
    std::array<bool, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        t[c] = t[c + 'a' - 'A'] = true;
    }
    for (int c = '0'; c <= '9'; ++c) {
        t[c] = true;
    }
    t['+'] = t['/'] = t['='] = true;
    return t;
}();

}  // namespace

bool isKeyRunByte(char c) { return kRunBytes[static_cast<unsigned char>(c)]; }

void PieceSet::add(uint64_t a, uint64_t b) {
    // At least half the slots stay free, so every probe ends; with 64 slots, the add after the
    // 32nd piece grows the table.
    if (2 * (count_ + 1) > slots_.size()) {
        grow();
    }
    size_t i = slotOf(a, b);
    for (; slots_[i].a != 0; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].a == a && slots_[i].b == b) {
            return;
        }
    }
    slots_[i] = {a, b};
    ++count_;
}

bool PieceSet::contains(uint64_t a, uint64_t b) const {
    // Before the first add there are no slots to probe.
    if (count_ == 0) {
        return false;
    }
    for (size_t i = slotOf(a, b);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& s = slots_[i];
        if (s.a == 0) {
            return false;
        }
        if (s.a == a && s.b == b) {
            return true;
        }
    }
}

size_t PieceSet::slotOf(uint64_t a, uint64_t b) const {
    const uint64_t h = (a * 0x9e3779b97f4a7c15u) ^ (b * 0xc2b2ae3d27d4eb4fu);
    return static_cast<size_t>(h ^ (h >> 29)) & (slots_.size() - 1);
}

void PieceSet::grow() {
    // Sizes stay powers of two, as the index masks need; pieces are re-added because their slot
    // depends on the size.
    std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    count_ = 0;
    for (const Slot& s : old) {
        if (s.a != 0) {
            add(s.a, s.b);
        }
    }
}

void KeyRuns::addRunsOf(std::string_view text) {
    if (text.size() < kShortestRun) {
        return;
    }
    // A text of 20 bytes gives 5 runs here and 13 eights below.
    for (size_t i = 0; i + kShortestRun <= text.size(); ++i) {
        runs_.add(word_scan::load(text.data() + i), word_scan::load(text.data() + i + 8));
    }
    for (size_t i = 0; i + 8 <= text.size(); ++i) {
        eights_.add(word_scan::load(text.data() + i), 0);
    }
}

}  // namespace orvex::text
