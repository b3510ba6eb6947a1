#pragma once

#include <string>

namespace orvex {

// The name a save's temporary file gets next to its target: this prefix, then the six
// letters or digits mkstemp puts in place of "XXXXXX".
std::string tempPrefix(const std::string& target);

// Removes the temporary files of target that saves killed before their rename left
// behind, key and all: names of the pattern above in target's directory, regular
// files of the caller's own, holding text, and claimed by no running save (a save
// holds an exclusive flock on its temporary file from before it writes until after its
// rename). Best effort: whatever cannot be checked or removed stays.
void removeStaleTemps(const std::string& target);

}  // namespace orvex
