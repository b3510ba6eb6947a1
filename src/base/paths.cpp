/*
 * Splits paths as text, without touching the disk, and creates chains of directories. makeDirs
 * recurses up to the nearest existing ancestor, then makes each missing level on the way back
 * down. The first failure ends it, and levels already made stay.
 */
#include "base/paths.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "base/os_error.hpp"

namespace orvex {

namespace {

std::string withoutTrailingSlashes(std::string path) {
    // A lone "/" stays, so the root never becomes an empty path.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string dirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    // "a//b" is cut to "a/", then to "a".
    return withoutTrailingSlashes(path.substr(0, slash));
}

std::string baseOf(const std::string& path) {
    const std::string trimmed = withoutTrailingSlashes(path);
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

Result<> makeDirs(const std::string& dir, mode_t mode) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return {};
        }
        return fail(pathError("mkdir", dir, ENOTDIR));
    }
    const std::string trimmed = withoutTrailingSlashes(dir);
    const size_t slash = trimmed.rfind('/');
    // For "/a" or "a" no parent is left to make, so the recursion ends.
    if (slash != std::string::npos && slash > 0) {
        if (auto parent = makeDirs(trimmed.substr(0, slash), mode); !parent) {
            return parent;
        }
    }
    if (mkdir(dir.c_str(), mode) != 0) {
        // Saved first, since the stat in isDirectory may overwrite errno.
        const int err = errno;
        // Someone else may have made it meanwhile; that is just as good.
        if (isDirectory(dir)) {
            return {};
        }
        return fail(pathError("mkdir", dir, err));
    }
    return {};
}

}  // namespace orvex
