#pragma once

#include <string>
#include <vector>

#include "case_file.hpp"
#include "server.hpp"
#include "text.hpp"

namespace orvex::e2e {

// Gives the server the case's reply blocks. body-file= names a file next to the case.
Outcome<> loadReplies(const Case& c, const Vars& vars, ScriptedServer& server);

// Compares the recorded requests with the case's request blocks, in order; one
// message per mismatch. With "requests: any" nothing is checked.
Outcome<std::vector<std::string>> checkRequests(const Case& c, const std::vector<RecordedRequest>& seen,
                                                const Vars& vars);

}  // namespace orvex::e2e
