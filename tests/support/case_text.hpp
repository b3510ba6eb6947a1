#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::e2e {

// The runner reports every problem as a readable message; nothing is thrown.
template <class T = void>
using Outcome = std::expected<T, std::string>;

inline std::unexpected<std::string> failure(std::string message) {
    return std::unexpected(std::move(message));
}

// What the %NAME% variables of a case stand for in one run.
struct Vars {
    std::string home;           // %HOME%
    std::string server;         // %SERVER%: http://127.0.0.1:PORT
    std::string port;           // %PORT%
    std::string defaultServer;  // %DEFAULT_SERVER%: the URL compiled into orvex
    std::string server2;        // %SERVER2%: a second service, another origin
    std::string port2;          // %PORT2%
};

// One piece of case text: plain bytes, or a wildcard that only expected output may hold.
struct Piece {
    enum class Kind { Bytes, Any, Regex, NoEol } kind = Kind::Bytes;
    std::string text;  // the bytes, or the regular expression
};

// Splits case text into pieces with every variable and %HEX[..]% already replaced.
Outcome<std::vector<Piece>> scan(std::string_view raw, const Vars& vars);

// Case text that stands for exact bytes (arguments, files, bodies, typed input):
// variables replaced, and %NOEOL% removed together with the line break after it.
Outcome<std::string> expand(std::string_view raw, const Vars& vars);

// The other way round: one line of actual output written as case text, with the
// run's home and server put back as variables and unprintable bytes as %HEX[..]%.
std::string escapeLine(std::string_view line, const Vars& vars);

// Splits a line into words the way a POSIX shell would quote them (no expansion).
Outcome<std::vector<std::string>> splitWords(std::string_view line);

}  // namespace orvex::e2e
