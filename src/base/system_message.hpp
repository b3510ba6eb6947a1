#pragma once

#include <string>

namespace orvex {

// The system's text for an errno value, in lower case like the program's other messages:
// "permission denied", "input/output error". Acronyms keep their case.
std::string systemMessage(int err);

}  // namespace orvex
