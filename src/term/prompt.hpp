#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "term/line_reader.hpp"

// The questions the account commands ask on standard input. Each writes its prompt to
// out without a line break and flushes it, so the prompt shows before the program waits.
namespace orvex::term {

// Asks for one line and gives it trimmed of white space. Fails with
// "<context>: <reason>"; an input that ends before a newline is "<context>: EOF", and
// what was typed before that end is dropped.
Result<std::string> promptLine(std::ostream& out, LineReader& in, std::string_view prompt,
                               std::string_view context);

// Asks for a password. On a terminal the line is read with echo off and given as typed
// (only its line ending removed), and a newline is written after it to stand for the
// unechoed Enter. When standard input is no terminal the answer is read as by
// promptLine, trimmed, with nothing written after it. Fails with "read password: ...".
Result<std::string> promptPassword(std::ostream& out, LineReader& in, std::string_view prompt);

}  // namespace orvex::term
