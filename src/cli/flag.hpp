#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/error.hpp"

namespace orvex::cli {

enum class FlagType { Bool, String, Int, StringArray };

// What a command offers for a word being completed: its argument at one position, or an
// option's value. It puts its values into the Offers (offers.hpp) as it finds them; a
// null Completer offers nothing.
class Offers;
struct CompletionQuery;
using Completer = void (*)(const CompletionQuery&, Offers&);

// One option of a command as the shell sees it; commands declare theirs as Opt
// constants (below), which turn into these.
struct Flag {
    std::string name;
    char shorthand = 0;
    FlagType type = FlagType::String;
    std::string usage;
    std::string defaultText;  // the default as text: "", "false", "0", "300", "true"
    bool isRequired = false;
    bool isPersistent = false;      // inherited by every command below the one declaring it
    Completer completer = nullptr;  // offers values for it
    bool isPath = false;            // its value is a file name: the shell offers files

    // Whether the flag needs no value on the command line (bools).
    bool takesValue() const { return type != FlagType::Bool; }
    // The word of the flag list after the name: "string", "int", "stringArray", or none.
    std::string typeWord() const;
    bool defaultIsZero() const;
    // The help text as flag lists show it: the usage, then " (default ...)" unless the
    // default is the zero value.
    std::string usageWithDefault() const;
};

// What an option of each value type is on the command line, and how its default is
// written where it is declared.
template <class T>
struct OptKind;
template <>
struct OptKind<std::string> {
    static constexpr FlagType type = FlagType::String;
    using Default = std::string_view;
};
template <>
struct OptKind<bool> {
    static constexpr FlagType type = FlagType::Bool;
    using Default = bool;
};
template <>
struct OptKind<int64_t> {
    static constexpr FlagType type = FlagType::Int;
    using Default = int64_t;
};
template <>
struct OptKind<std::vector<std::string>> {
    static constexpr FlagType type = FlagType::StringArray;
    struct Default {};  // always the empty list
};

// A handle on one option of type T (std::string, bool, int64_t or a list of strings):
// declared once as a constant beside its command, put in the command's flags, and read
// back in the handler through the same constant, so a misspelt name does not compile
// and the value's type cannot be mistaken.
template <class T>
struct Opt {
    std::string_view name;
    std::string_view usage;
    typename OptKind<T>::Default def{};
    char shorthand = 0;
    bool isRequired = false;
    bool isPersistent = false;
    Completer completer = nullptr;
    bool isPath = false;

    constexpr Opt withShort(char c) const {
        Opt o = *this;
        o.shorthand = c;
        return o;
    }
    constexpr Opt required() const {
        Opt o = *this;
        o.isRequired = true;
        return o;
    }
    // Inherited by every command below the one declaring it.
    constexpr Opt persistent() const {
        Opt o = *this;
        o.isPersistent = true;
        return o;
    }

    // What completes its value.
    constexpr Opt completedBy(Completer c) const {
        Opt o = *this;
        o.completer = c;
        return o;
    }
    // Its value names a file, which the shell completes itself.
    constexpr Opt path() const {
        Opt o = *this;
        o.isPath = true;
        return o;
    }

    // The option as a command's data.
    operator Flag() const;  // NOLINT(google-explicit-constructor): flags = {kName, kJSON}
};

// The values of a command's flags after parsing.
class FlagValues {
public:
    void declare(const Flag& f);

    // Sets a flag from a command-line value; the error is the conversion error.
    Result<> set(const Flag& f, const std::string& value);

    // The value of an option of the command. Reading one the command does not declare is
    // a fault of the program, not of the line: it stops the run at once, so that the first
    // test that runs the command finds it.
    template <class T>
    T get(const Opt<T>& opt) const;

    // Whether the line gave the option.
    template <class T>
    bool changed(const Opt<T>& opt) const {
        return find(opt.name).changed;
    }
    bool changed(const Flag& f) const { return find(f.name).changed; }

private:
    struct Value {
        FlagType type = FlagType::String;
        std::string text;
        bool boolean = false;
        int64_t integer = 0;
        std::vector<std::string> list;
        bool changed = false;
    };
    const Value& find(std::string_view name) const;

    std::map<std::string, Value, std::less<>> values_;
};

template <class T>
Opt<T>::operator Flag() const {
    Flag f{.name = std::string(name),
           .shorthand = shorthand,
           .type = OptKind<T>::type,
           .usage = std::string(usage),
           .isRequired = isRequired,
           .isPersistent = isPersistent,
           .completer = completer,
           .isPath = isPath};
    if constexpr (std::is_same_v<T, std::string>) f.defaultText = std::string(def);
    if constexpr (std::is_same_v<T, bool>) f.defaultText = def ? "true" : "false";
    if constexpr (std::is_same_v<T, int64_t>) f.defaultText = std::to_string(def);
    if constexpr (std::is_same_v<T, std::vector<std::string>>) f.defaultText = "[]";
    return f;
}

template <class T>
T FlagValues::get(const Opt<T>& opt) const {
    const Value& v = find(opt.name);
    if constexpr (std::is_same_v<T, std::string>) return v.text;
    if constexpr (std::is_same_v<T, bool>) return v.boolean;
    if constexpr (std::is_same_v<T, int64_t>) return v.integer;
    if constexpr (std::is_same_v<T, std::vector<std::string>>) return v.list;
}

// The conversions of the parser, with the messages users see inside
// "invalid argument ...": `parsing "abc": invalid syntax`.
Result<bool> parseBool(const std::string& s);
Result<int64_t> parseInt(const std::string& s);

// The flag list of a help text: one line per flag, sorted by name, help texts aligned.
std::string flagUsages(std::vector<Flag> flags);

}  // namespace orvex::cli
