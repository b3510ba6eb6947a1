#include "base/stale_temps.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "base/paths.hpp"
#include "base/unique_fd.hpp"

namespace orvex {

namespace {

constexpr size_t kRandomPart = 6;

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isTempName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kRandomPart || !name.starts_with(prefix)) {
        return false;
    }
    name.remove_prefix(prefix.size());
    return std::all_of(name.begin(), name.end(), isLetterOrDigit);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only a file that holds text can hold a key. An empty one may belong to a save that
// has created it but not yet claimed it, and is left alone.
bool mayBeStale(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_size > 0;
}

void removeIfStale(int dir, const char* name) {
    struct stat seen {};
    if (fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !mayBeStale(seen)) {
        return;
    }
    UniqueFd fd(openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // A save that still needs the file holds the lock.
    if (!fd || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    struct stat held {};
    if (fstat(fd.get(), &held) != 0 || !sameFile(held, seen) || !mayBeStale(held)) {
        return;
    }
    unlinkat(dir, name, 0);
}

}  // namespace

std::string tempPrefix(const std::string& target) {
    // Cut long names so that the temporary name stays within NAME_MAX.
    return "." + baseOf(target).substr(0, 200) + ".tmp-";
}

void removeStaleTemps(const std::string& target) {
    const std::string prefix = tempPrefix(target);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(dirOf(target).c_str()), closedir);
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (isTempName(entry->d_name, prefix)) {
            removeIfStale(dirfd(dir.get()), entry->d_name);
        }
    }
}

}  // namespace orvex
