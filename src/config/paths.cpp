/*
 * Path helpers for saving files: splitting paths, creating missing directories and following
 * symlinks to the file they finally lead to. Failures carry the system's error together with the
 * path concerned.
 */
#include "config/paths.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "config/os_error.hpp"

namespace orvex::config {

namespace {

// Linux gives up after 40 links as well.
constexpr int kMaxLinkHops = 40;

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

Result<std::string> readLink(const std::string& path) {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) {
            return fail(pathError("readlink", path, errno));
        }
        // readlink cuts a long target without saying so. A completely filled buffer may therefore
        // be a cut one: 255 bytes fit at first, 256 cause a retry with 512.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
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
    // Repeated slashes go too: "a//b" gives "a".
    return withoutTrailingSlashes(path.substr(0, slash));
}

std::string baseOf(const std::string& path) {
    const std::string trimmed = withoutTrailingSlashes(path);
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Works from the top down by recursion: for "/a/b/c" with only "/a" present, it makes "/a/b" and
// then "/a/b/c". Directories that already exist keep their mode.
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
    if (slash != std::string::npos && slash > 0) {
        if (auto parent = makeDirs(trimmed.substr(0, slash), mode); !parent) {
            return parent;
        }
    }
    if (mkdir(dir.c_str(), mode) != 0) {
        // Saved because the stat in isDirectory can overwrite errno.
        const int err = errno;
        // Someone else may have made it meanwhile; that is just as good.
        if (isDirectory(dir)) {
            return {};
        }
        return fail(pathError("mkdir", dir, err));
    }
    return {};
}

Result<std::string> finalTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0) {
            // A missing file is a valid answer, so a dangling link yields the path where the new
            // file belongs.
            if (errno == ENOENT) {
                return current;
            }
            return fail(pathError("lstat", current, errno));
        }
        if (!S_ISLNK(st.st_mode)) {
            return current;
        }
        auto link = readLink(current);
        if (!link) {
            return link;
        }
        // A relative link counts from its own directory: "/a/b/c" pointing to "../d" becomes
        // "/a/b/../d".
        current = link->starts_with('/') ? *link : dirOf(current) + "/" + *link;
    }
    // Reached when links form a loop.
    return fail(pathError("open", path, ELOOP));
}

}  // namespace orvex::config
