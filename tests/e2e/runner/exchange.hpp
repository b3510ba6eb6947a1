#pragma once

#include <string>
#include <vector>

#include "support/case_file.hpp"
#include "support/case_text.hpp"
#include "support/scripted_server.hpp"

namespace orvex::e2e {

using testsupport::RecordedRequest;
using testsupport::Reply;
using testsupport::ScriptedServer;

// Gives each server its reply blocks: those marked server2 go to the second one.
// body-file= names a file next to the case.
Outcome<> loadReplies(const Case& c, const Vars& vars, ScriptedServer& server,
                      ScriptedServer& server2);

// Compares the requests one server recorded with its request blocks, in order; one
// message per mismatch. With "requests: any" nothing is checked.
Outcome<std::vector<std::string>> checkRequests(const Case& c, bool second,
                                                const std::vector<RecordedRequest>& seen,
                                                const Vars& vars);

}  // namespace orvex::e2e
