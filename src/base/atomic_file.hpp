#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace orvex {

// Replaces the file at path with data so that the file is at every moment either the
// old one or the complete new one: the data goes to a temporary file next to path, is
// flushed to disk and renamed over it. An existing file keeps its permission bits; a new
// one is created with 0600 less the umask. On failure the old file is untouched and the
// temporary file removed. Errors name path: "write /x: file too large".
//
// The kernel resolves path, and what it finds must be open for writing (a read-only
// file is refused as an in-place write would be) and belong to the caller: another
// user's file is never written, nor given a file of ours in its place. A file reached
// through a symlink, or with more than one hard link, is rewritten in place, so that
// every name shows the new text, a link stays a link, and the file keeps its owner and
// mode; devices and pipes are written as streams.
Result<> replaceFile(const std::string& path, std::string_view data);

}  // namespace orvex
