#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace orvex::cli {

enum class FlagType { Bool, String, Int, StringArray };

// One option of a command, declared as data next to its command.
struct Flag {
    std::string name;
    char shorthand = 0;
    FlagType type = FlagType::String;
    std::string usage;
    std::string defaultText;  // the default as text: "", "false", "0", "300", "true"
    bool isRequired = false;
    bool persistent = false;  // inherited by every command below the one declaring it

    static Flag string(std::string name, std::string usage, std::string def = "");
    static Flag boolean(std::string name, std::string usage, bool def = false);
    static Flag integer(std::string name, std::string usage, int64_t def = 0);
    static Flag stringArray(std::string name, std::string usage);

    Flag withShort(char c) const;
    Flag required() const;

    // Whether the flag needs no value on the command line (bools).
    bool takesValue() const { return type != FlagType::Bool; }
    // The word of the flag list after the name: "string", "int", "stringArray", or none.
    std::string typeWord() const;
    bool defaultIsZero() const;
};

// The values of a command's flags after parsing.
class FlagValues {
public:
    void declare(const Flag& f);

    // Sets a flag from a command-line value; the error is the conversion error.
    Result<> set(const Flag& f, const std::string& value);

    bool changed(const std::string& name) const;
    std::string getString(const std::string& name) const;
    bool getBool(const std::string& name) const;
    int64_t getInt(const std::string& name) const;
    std::vector<std::string> getStringArray(const std::string& name) const;

private:
    struct Value {
        FlagType type = FlagType::String;
        std::string text;
        bool boolean = false;
        int64_t integer = 0;
        std::vector<std::string> list;
        bool changed = false;
    };
    std::map<std::string, Value, std::less<>> values_;
};

// The conversions of the parser, with the messages users see inside
// "invalid argument ...": `parsing "abc": invalid syntax`.
Result<bool> parseBool(const std::string& s);
Result<int64_t> parseInt(const std::string& s);

// The flag list of a help text: one line per flag, sorted by name, help texts aligned.
std::string flagUsages(std::vector<Flag> flags);

}  // namespace orvex::cli
