#pragma once

#include <optional>
#include <string>

#include "base/error.hpp"
#include "term/line_reader.hpp"

namespace orvex::term {

// Reads one line from the terminal behind in's descriptor with echo switched off (line
// mode and the interrupt keys stay on) and puts the terminal's settings back afterwards,
// also when SIGINT, SIGTERM, SIGQUIT or SIGHUP ends the program during the read: the
// settings are restored first, then the signal has its default effect.
//
// Gives the line without its ending; nullopt when the descriptor is not a terminal. An
// input that ends before a newline fails with "EOF".
Result<std::optional<std::string>> readHiddenLine(LineReader& in);

}  // namespace orvex::term
