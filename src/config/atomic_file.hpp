#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace orvex::config {

// Replaces the file at path with data so that the file is at every moment either the
// old one or the complete new one: the data goes to a temporary file next to the
// final target of path (symlinks are followed and stay symlinks), is flushed to disk
// and renamed over the target. An existing file keeps its permission bits and owner,
// and is replaced only where it could be opened for writing; a new one is created with
// 0600 less the umask. On failure the old file is untouched
// and the temporary file removed. Errors name path: "write /x: file too large".
Result<> replaceFile(const std::string& path, std::string_view data);

}  // namespace orvex::config
