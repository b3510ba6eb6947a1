#pragma once

#include <cstddef>
#include <string>

namespace orvex::json {

// What a reply may make the program hold while it is decoded. Past a bound the decoding
// fails with a reason that names what was too large, never with an exhausted memory.
// Each bound lies far above any real reply, so that only a broken or hostile service
// meets one.
struct JsonLimits {
    // One string (its decoded bytes, keys and members nobody reads included) or number
    // (its text). The longest real texts are a job's output on one VM and a public key;
    // the inputs and keys the program sends are at most 1 MiB each. A string is held up
    // to three or four times over on its way to the terminal, so this also bounds that.
    std::size_t string = std::size_t{16} << 20;

    // Open objects and arrays. Real replies nest five levels deep; the scanner keeps a bit
    // per level, so this is 125 KB.
    std::size_t depth = 1'000'000;

    // All that a reply decoded whole holds: the bytes of its strings and the size of each
    // list item. The largest real ones are job results of many VMs: a thousand VMs with
    // 100 KB of output each hold 200 MB less than this.
    std::size_t held = std::size_t{256} << 20;

    // The same for one record of a listing handed on item by item, which is unbounded
    // in count only. A VM record is well under a kilobyte.
    std::size_t item = std::size_t{16} << 20;
};

// A size as the messages give it: "16 MiB", or "100 bytes" for one that is no whole
// number of MiB.
std::string sizeText(std::size_t bytes);

}  // namespace orvex::json
