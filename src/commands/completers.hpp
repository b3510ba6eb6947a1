#pragma once

#include "cli/command.hpp"

// What the commands offer when the shell completes one of their words: the user's own
// resources and the catalogue from the service, and fixed values. Each asks the service
// on the normal client (same trust and proxy rules as the commands), at most twice,
// within the completion's bound, and offers nothing on any failure: a completion never
// reports an error. Those that need an account send nothing without a key, and send
// the key only to the server of the configuration file, never to one that --server
// names instead.
namespace orvex::commands {

void completeVMs(const cli::CompletionQuery& q, cli::Offers& o);
// The VM of `orvex ssh`: offered until a word of the line already names one.
void completeSSHTarget(const cli::CompletionQuery& q, cli::Offers& o);
void completeSwarms(const cli::CompletionQuery& q, cli::Offers& o);
void completeProjects(const cli::CompletionQuery& q, cli::Offers& o);
void completeAPIKeys(const cli::CompletionQuery& q, cli::Offers& o);
// The key of `ssh-key revoke <key-id> [project-id]`, then its project.
void completeSSHKeyRevoke(const cli::CompletionQuery& q, cli::Offers& o);
void completeBlueprints(const cli::CompletionQuery& q, cli::Offers& o);
void completeTiers(const cli::CompletionQuery& q, cli::Offers& o);

}  // namespace orvex::commands
