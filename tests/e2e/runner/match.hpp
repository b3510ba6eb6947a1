#pragma once

#include <string>
#include <string_view>

#include "support/case_text.hpp"

namespace orvex::e2e {

// The result of comparing actual bytes with expected case text.
struct TextCheck {
    bool ok = true;
    std::string diff;     // a unified diff, expected against actual; empty when ok
    std::string updated;  // case text for the actual bytes, keeping the wildcards that matched
};

// Compares line by line. An expected line may hold %ANY% (any text within the line)
// and %RE{..}% (an ECMAScript regular expression for a stretch of the line); a line that is
// exactly %ANYLINES% stands for any number of lines, none included. A last line ending
// in %NOEOL% expects the output to end without a line break.
Outcome<TextCheck> checkText(std::string_view what, std::string_view expectedRaw,
                             std::string_view actual, const Vars& vars);

// Whether one line of actual text matches one expected line (the same wildcards).
Outcome<bool> matchLine(std::string_view expectedRaw, std::string_view actual, const Vars& vars);

}  // namespace orvex::e2e
