#pragma once

#include <string_view>

namespace orvex::cli {

// The completion scripts as templates. completionScript() fills in these marks:
//   @NAME@      the program's name as typed, for comments and zsh's #compdef line
//   @PROGRAM@   the program's name quoted as a command word of that shell
//   @FUNC@      the program's name made into an identifier, for function names
//   @COMPLETE@  the hidden command to call: __complete, or __completeNoDesc
// Each script asks "@PROGRAM@ @COMPLETE@ <words before the cursor> <partial word>"
// and reads one "choice<TAB>description" line per choice, then ":<directive>".
std::string_view bashCompletionTemplate();
std::string_view zshCompletionTemplate();
std::string_view fishCompletionTemplate();
std::string_view powershellCompletionTemplate();

}  // namespace orvex::cli
