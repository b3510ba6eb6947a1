#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace orvex::cli {

// Where a completer puts what it offers: the reply of a completion as it is built. Only
// values that begin with the word being completed are kept, each on its own line as
// "value\tdescription" (the description left out when empty or not wanted). A listing
// can hold a hundred thousand values, so each goes straight into the reply.
class Offers {
public:
    // `lead` goes before every value on its line: "--tier=" when the value is completed
    // in the same word as its option.
    Offers(std::string_view partial, bool descriptions, std::string_view lead = {})
        : partial_(partial), descriptions_(descriptions), lead_(lead) {}

    // A value goes onto the command line, where the shell parses it, so it may hold only
    // what every shell takes literally: one with anything else (quotes, "$", "`", ";",
    // "|", globs, controls, spaces and other separators, bytes that are not UTF-8), or
    // that starts with "-" or "=", is dropped, never altered. A description is only
    // shown: each control or separator in it becomes a space, so that it can neither
    // split the reply nor drive the terminal.
    void add(std::string_view value, std::string_view description = {});

    // What was added so far no longer counts (a listing that starts over).
    void clear() { text_.clear(); }

    const std::string& text() const { return text_; }
    // The reply so far, handed over without a copy; the Offers are empty afterwards.
    std::string take() { return std::move(text_); }

private:
    std::string partial_;
    bool descriptions_;
    std::string lead_;
    std::string text_;
};

}  // namespace orvex::cli
