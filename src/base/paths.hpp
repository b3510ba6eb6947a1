#pragma once

#include <sys/types.h>
#include <string>

#include "base/error.hpp"

namespace orvex {

// The directory part of a path: "a/b" -> "a", "/a" -> "/", "a" -> ".".
std::string dirOf(const std::string& path);

// The last element of a path: "/a/b" -> "b".
std::string baseOf(const std::string& path);

// Creates dir and every missing parent with mode (the umask applies on top);
// directories that exist are left as they are. Error: "mkdir <dir>: ...".
Result<> makeDirs(const std::string& dir, mode_t mode);

}  // namespace orvex
