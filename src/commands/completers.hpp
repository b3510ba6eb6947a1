#pragma once

#include <vector>

#include "cli/command.hpp"

// What the commands offer when the shell completes one of their words: the user's own
// resources and the catalogue from the service, and fixed values. Each asks the service
// on the normal client (same trust and proxy rules as the commands), at most twice,
// within the query's deadline, and returns nothing on any failure: a completion never
// reports an error. Those that need an account send nothing without a key.
namespace orvex::commands {

std::vector<cli::Candidate> completeVMs(const cli::CompletionQuery& q);
// The VM of `orvex ssh`: offered until a word of the line already names one.
std::vector<cli::Candidate> completeSSHTarget(const cli::CompletionQuery& q);
std::vector<cli::Candidate> completeSwarms(const cli::CompletionQuery& q);
std::vector<cli::Candidate> completeProjects(const cli::CompletionQuery& q);
std::vector<cli::Candidate> completeAPIKeys(const cli::CompletionQuery& q);
// The key of `ssh-key revoke <key-id> [project-id]`, then its project.
std::vector<cli::Candidate> completeSSHKeyRevoke(const cli::CompletionQuery& q);
std::vector<cli::Candidate> completeBlueprints(const cli::CompletionQuery& q);
std::vector<cli::Candidate> completeTiers(const cli::CompletionQuery& q);

}  // namespace orvex::commands
