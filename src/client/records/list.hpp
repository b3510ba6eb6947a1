#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace orvex::client {

// A list member of a record. Besides its items it remembers whether the list was there at
// all: a reply whose member was missing or null gives an absent list, written back as
// null by --json, while a present one is written as [] even when it is empty.
//
// Default-constructed it is absent; built from (or assigned) a vector it is present.
template <class T>
struct List {
    std::vector<T> items;
    bool present = false;

    List() = default;
    List(std::vector<T> v) : items(std::move(v)), present(true) {}  // NOLINT: implicit on purpose

    // Either absent, or present and empty.
    bool empty() const { return items.empty(); }
    std::size_t size() const { return items.size(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    const T& operator[](std::size_t i) const { return items[i]; }
    T& operator[](std::size_t i) { return items[i]; }

    bool operator==(const List&) const = default;
};

// A list member whose items are handed to `each`, one by one as the reply is decoded,
// and then dropped: for listings too long to keep whole. A record holding one is for
// decoding only.
//
// When a reply gives the member again, the last one counts, as for any member: `restart`
// is told before the items of the new one (or its null) arrive that the items handed on
// so far no longer count.
template <class T>
struct ItemStream {
    std::function<void(const T&)> each;
    std::function<void()> restart;
    T item;                 // the one being decoded: emptied for each, keeping its room
    std::size_t count = 0;  // items so far
    bool present = false;   // as List::present
};

}  // namespace orvex::client
