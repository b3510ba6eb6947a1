/*
 * Converts option values between text and typed form and lays out the flag list of the help.
 * FlagValues holds one entry per flag name: declare() fills it from the default text, set()
 * overwrites it from the command line, and get() and changed() read it through find(). parseBool()
 * and parseInt() do the conversions, so a bad value comes back as an error before the entry is
 * touched.
 */
#include "cli/flag.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "text/quote.hpp"

namespace orvex::cli {

std::string Flag::typeWord() const {
    switch (type) {
        case FlagType::Bool:
            return "";
        case FlagType::String:
            return "string";
        case FlagType::Int:
            return "int";
        case FlagType::StringArray:
            return "stringArray";
    }
    return "";
}

// Compares the spelling and not the parsed value, so defaults have to be written the way the
// conversion from Opt writes them. An Int default of "00" would count as non-zero and be shown.
bool Flag::defaultIsZero() const {
    switch (type) {
        case FlagType::Bool:
            return defaultText == "false";
        case FlagType::String:
            return defaultText.empty();
        case FlagType::Int:
            return defaultText == "0";
        case FlagType::StringArray:
            return defaultText == "[]";
    }
    return true;
}

std::string Flag::usageWithDefault() const {
    if (defaultIsZero()) return usage;
    // Only string defaults are quoted: an Int flag with the default 300 ends in "(default 300)".
    return usage + " (default " +
           (type == FlagType::String ? text::quote(defaultText) : defaultText) + ")";
}

// Just these spellings count; "yes" or "tRUE" is a syntax error.
Result<bool> parseBool(const std::string& s) {
    static const char* const yes[] = {"1", "t", "T", "TRUE", "true", "True"};
    static const char* const no[] = {"0", "f", "F", "FALSE", "false", "False"};
    for (const char* y : yes) {
        if (s == y) return true;
    }
    for (const char* n : no) {
        if (s == n) return false;
    }
    return fail("parsing " + text::quote(s) + ": invalid syntax");
}

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Larger than any base parseInt() uses, so its check against the base rejects the character.
    return 99;
}

}  // namespace

namespace {

// Setting this bit lowers ASCII letters and leaves digits alone. Other characters may change, but
// none of them turns into a lower case letter, so comparing the result with letters is exact.
char lower(char c) { return static_cast<char>(c | 0x20); }

// Underscores may only stand between digits, or between a base prefix and a digit.
bool underscoresOK(std::string_view s) {
    // The kind of the last character: '^' for the start, '0' for a digit or base prefix, '_' for
    // an underscore, '!' for anything else. "0x_1F" and "1_000" pass, while "_1", "1__0" and "1_"
    // fail.
    char saw = '^';
    size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    bool hex = false;
    if (s.size() >= 2 && s[0] == '0' &&
        (lower(s[1]) == 'b' || lower(s[1]) == 'o' || lower(s[1]) == 'x')) {
        i = 2;
        saw = '0';
        hex = lower(s[1]) == 'x';
    }
    for (; i < s.size(); ++i) {
        if ((s[i] >= '0' && s[i] <= '9') || (hex && lower(s[i]) >= 'a' && lower(s[i]) <= 'f')) {
            saw = '0';
            continue;
        }
        if (s[i] == '_') {
            if (saw != '0') return false;
            saw = '_';
            continue;
        }
        if (saw == '_') return false;
        saw = '!';
    }
    return saw != '_';
}

}  // namespace

// Decimal, or 0x/0o/0b/0-prefixed as in source code, with '_' between digits.
Result<int64_t> parseInt(const std::string& s) {
    const auto syntax = [&] { return fail("parsing " + text::quote(s) + ": invalid syntax"); };
    const auto range = [&] { return fail("parsing " + text::quote(s) + ": value out of range"); };
    std::string_view digits = s;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return syntax();
    int base = 10;
    if (digits[0] == '0') {
        // A prefix needs a digit after it, so "0x" alone is read as octal and fails at the 'x'.
        // "0x1F" gives 31 and "010" gives 8. For "0" nothing remains after the zero is removed,
        // and the loop leaves the value at 0.
        const char p = digits.size() >= 3 ? lower(digits[1]) : 0;
        base = p == 'b' ? 2 : p == 'o' ? 8 : p == 'x' ? 16 : 8;
        digits.remove_prefix(p == 'b' || p == 'o' || p == 'x' ? 2 : 1);
    }
    // The negative range reaches one further: its largest magnitude is 2^63, against 2^63 - 1 for
    // positive numbers.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t value = 0;
    bool overflow = false;
    bool underscores = false;
    for (const char c : digits) {
        if (c == '_') {
            underscores = true;
            continue;
        }
        const int d = digitValue(c);
        if (d >= base) return syntax();
        // Reading goes on after an overflow so that a bad character further on is still reported
        // as a syntax error, not as a range error.
        if (overflow) continue;
        // Tests value * base + d > limit without computing it, as the product could wrap. For
        // 9223372036854775808 the last step compares 922337203685477580 with 922337203685477579
        // and overflows; with a minus sign the limit is one higher, both sides are equal, and the
        // number is accepted.
        if (value > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
            overflow = true;
            continue;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // The loop skipped the underscores, so their places are checked on the whole input, sign and
    // prefix included.
    if (underscores && !underscoresOK(s)) return syntax();
    if (overflow) return range();
    // Negating while still unsigned also works for 2^63, which has no positive int64_t.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// Declaring a name again resets its value and its changed mark. An Int default that does not parse
// counts as 0, and a list starts empty.
void FlagValues::declare(const Flag& f) {
    Value v;
    v.type = f.type;
    v.text = f.defaultText;
    if (f.type == FlagType::Bool) v.boolean = f.defaultText == "true";
    if (f.type == FlagType::Int) v.integer = parseInt(f.defaultText).value_or(0);
    values_[f.name] = std::move(v);
}

Result<> FlagValues::set(const Flag& f, const std::string& value) {
    auto it = values_.find(f.name);
    if (it == values_.end()) {
        declare(f);
        it = values_.find(f.name);
    }
    Value& v = it->second;
    switch (f.type) {
        case FlagType::Bool: {
            auto b = parseBool(value);
            if (!b) return fail(b.error());
            v.boolean = *b;
            break;
        }
        case FlagType::Int: {
            auto n = parseInt(value);
            if (!n) return fail(n.error());
            v.integer = *n;
            break;
        }
        case FlagType::String:
            v.text = value;
            break;
        case FlagType::StringArray:
            // The first value replaces the default list, later ones add to it.
            if (!v.changed) v.list.clear();
            v.list.push_back(value);
            break;
    }
    // Reached only when the value was accepted. The list case above relies on this mark to tell
    // the first value from later ones.
    v.changed = true;
    return {};
}

const FlagValues::Value& FlagValues::find(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) {
        // A string_view need not end in a null character, so the length is passed along.
        std::fprintf(stderr, "internal error: option --%.*s is read but not declared\n",
                     static_cast<int>(name.size()), name.data());
        std::abort();
    }
    return it->second;
}

std::string flagUsages(std::vector<Flag> flags) {
    std::sort(flags.begin(), flags.end(),
              [](const Flag& a, const Flag& b) { return a.name < b.name; });
    std::vector<std::pair<std::string, std::string>> rows;
    size_t width = 0;
    for (const Flag& f : flags) {
        std::string left =
            f.shorthand ? std::string("  -") + f.shorthand + ", --" + f.name : "      --" + f.name;
        const std::string word = f.typeWord();
        if (!word.empty()) left += " " + word;
        std::string right = f.usageWithDefault();
        width = std::max(width, left.size());
        rows.emplace_back(std::move(left), std::move(right));
    }
    std::string out;
    for (const auto& [left, right] : rows) {
        out += left;
        // The longest left part gets three spaces and shorter ones are filled up to the same
        // column: with a width of 19, a left part of 12 gets 10 spaces.
        out.append(width - left.size() + 3, ' ');
        out += right;
        out += '\n';
    }
    return out;
}

}  // namespace orvex::cli
