#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace orvex::client {

// The items of a list that a reply hands on one by one (an ItemStream member), kept for
// the reply's --json document in as little room as they fit: each member's value already
// as its JSON text, escaped, without keys or indentation, and not the records. A long
// listing so costs about its own text, and its document is written only once the reply
// has ended, as a table's rows are.
//
// The items' members may be text, optional text, numbers and yes/no, not records or
// lists. Defined in json_items.cpp for the items that commands stream.
template <class Item>
class JSONItems {
public:
    // As the stream's `each`.
    void add(const Item& item);
    // As the stream's `restart`: the items so far no longer count.
    void clear();

    std::size_t size() const { return count_; }

    // Writes the --json document of `reply`, the streamed record whose one ItemStream
    // handed its items here: byte for byte what writeJSON writes of the same reply decoded
    // whole (an absent list as null, an empty one as []). Fails as writeJSON does, on a
    // number JSON cannot hold, before anything is written.
    template <class Reply>
    Result<> write(std::ostream& out, const Reply& reply) const;

private:
    // Per item, per member in field order: its JSON text and a line feed, or the line
    // feed alone where the omission rules leave the member out (a value's text is never
    // empty and never holds a raw line feed). In blocks of about a megabyte that each hold
    // whole items, so that a long list is never copied to grow.
    std::vector<std::string> blocks_;
    std::string item_;  // the item being made into text, before it goes into a block
    std::size_t count_ = 0;
    std::string error_;  // of the first number that JSON cannot hold
};

}  // namespace orvex::client
