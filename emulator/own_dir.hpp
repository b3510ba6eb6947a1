#pragma once

#include <sys/types.h>

#include <string>

namespace orvex::emulator {

// A directory of this user's that nobody else can write to, with its files reached through
// it. What is read there was put there by this user, and what is written there lands in a
// file made afresh, never in one someone else prepared: a directory that another user made,
// or may write to, could hold a planted CA or a link to that user's own file.
class OwnDir {
public:
    OwnDir() = default;
    ~OwnDir();
    OwnDir(const OwnDir&) = delete;
    OwnDir& operator=(const OwnDir&) = delete;

    // Opens `path`, making it (mode 0700, with any missing parents) when it does not exist.
    // The text of the refusal or failure, or "".
    std::string open(const std::string& path);
    // Whether the file exists at all (a link counts, so that it is refused when read).
    bool has(const std::string& name) const;
    // The content of a regular file of this user's that group and others cannot write.
    std::string read(const std::string& name, std::string& content) const;
    // Writes `content` to a new file of exactly `mode` and renames it over `name`.
    std::string replace(const std::string& name, const std::string& content, mode_t mode) const;
    std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace orvex::emulator
