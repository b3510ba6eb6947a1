#include "base/prefault.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// Set by the linker: the first byte of the program's image and the end of its code.
extern "C" char __executable_start[];
extern "C" char etext[];

namespace orvex {

namespace {

constexpr std::uintptr_t kPage = 4096;

// About what a 10-VM `vm list` leaves touched; a bigger answer faults in the rest.
constexpr std::uintptr_t kRequestHeap = 768 * 1024;

std::uintptr_t pageDown(std::uintptr_t a) { return a & ~(kPage - 1); }
std::uintptr_t pageUp(std::uintptr_t a) { return pageDown(a + kPage - 1); }

std::uintptr_t programBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// The start of the heap the allocator has taken with sbrk: the pages below the break.
std::uintptr_t heapStart() { return pageUp(programBreak() - mallinfo2().arena); }

void populate(std::uintptr_t from, std::uintptr_t to, [[maybe_unused]] int advice) {
    if (to > from) {
        madvise(reinterpret_cast<void*>(from), to - from, advice);
    }
}

}  // namespace

void prefaultProgram() {
#ifdef MADV_POPULATE_READ
    populate(pageDown(reinterpret_cast<std::uintptr_t>(__executable_start)),
             pageUp(reinterpret_cast<std::uintptr_t>(etext)), MADV_POPULATE_READ);
#endif
}

void prefaultHeap() {
#ifdef MADV_POPULATE_WRITE
    populate(heapStart(), programBreak(), MADV_POPULATE_WRITE);
#endif
}

void prefaultRequestHeap() {
#ifdef MADV_POPULATE_WRITE
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The pad makes the next growth of the heap, and every trim, keep this much at the
    // top, so that the pages mapped here stay with the process.
    if (mallopt(M_TOP_PAD, static_cast<int>(kRequestHeap)) == 0) {
        return;
    }
    // Small blocks until the heap grows (bigger ones would get a mapping of their own);
    // the growth is then all free space of the allocator's, mapped before it is handed out.
    const std::uintptr_t from = pageUp(programBreak());
    void* blocks[8];
    int n = 0;
    while (n < 8 && programBreak() <= from) {
        blocks[n] = std::malloc(32 * 1024);
        if (blocks[n] == nullptr) {
            break;
        }
        ++n;
    }
    populate(heapStart(), pageDown(programBreak()), MADV_POPULATE_WRITE);
    while (n > 0) {
        std::free(blocks[--n]);
    }
#endif
}

void prefaultBuffer([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    populate(pageUp(from), pageDown(from + size), MADV_POPULATE_WRITE);
#endif
}

}  // namespace orvex
