#pragma once

#include <cstddef>

namespace orvex {

// On paravirtualized machines every page fault is a trip through the hypervisor that
// costs tens of microseconds, far more than the page itself. A short run takes hundreds
// of them, one page at a time; these map a range in one call instead. All are hints:
// where the kernel or the allocator does not play along they do nothing.

// Maps the program's own code: the C++ library's start-up, the tree, the configuration
// and the handler touch a few dozen pages of it, scattered over two megabytes.
void prefaultProgram();

// Maps the heap the allocator has so far: the start takes most of it, scattered.
void prefaultHeap();

// Grows the heap by the amount one request to the service takes (libcurl, OpenSSL and
// the loader's records of their thirty-odd libraries) and maps it. Once per process.
void prefaultRequestHeap();

// Maps the whole pages inside a buffer that is about to be filled.
void prefaultBuffer(void* data, std::size_t size);

}  // namespace orvex
