/*
 * Keeps one private directory open by descriptor, and reads and replaces small files relative to
 * it. `open` has to succeed first: the other methods pass its descriptor to the `*at` calls, which
 * keeps them in that directory even if its path is later renamed. The directory and each file read
 * go through the same check of owner and write permission. Apart from `has`, failures come back as
 * text, empty on success.
 */
#include "own_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "crypto.hpp"

namespace orvex::emulator {

namespace {

// The files kept here are small PEM texts.
constexpr std::size_t kMostBytes = 1 << 20;

// Why a file or directory of this user's cannot be trusted, or "".
std::string distrust(const std::string& path, const struct stat& info) {
    if (info.st_uid != geteuid()) {
        return path + " belongs to another user (uid " + std::to_string(info.st_uid) +
               "); give --tls-dir a directory of your own";
    }
    // Only the write bits count: 0755 passes, while 0775 has the group's write bit (0020) and is
    // refused.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return path + " is writable by group or others; make it private (chmod go-w) or " +
               "give --tls-dir another directory";
    }
    return {};
}

// Reads `errno`, so call it before another system call can change it.
std::string failed(const std::string& path) { return path + ": " + std::strerror(errno); }

bool writeAll(int fd, const std::string& content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

OwnDir::~OwnDir() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string OwnDir::open(const std::string& path) {
    path_ = path;
    struct stat info {};
    // `lstat` sees a dangling link as present, so nothing is created for it; errors other than
    // ENOENT surface in the open below.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) {
            std::filesystem::create_directories(parent, ec);
        }
        if (ec) {
            return parent.string() + ": " + ec.message();
        }
        // Another process may have made it since `lstat`; the checks below apply to it just the
        // same.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return failed(path);
        }
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        return failed(path);
    }
    if (::fstat(fd_, &info) != 0) {
        return failed(path);
    }
    if (auto why = distrust(path, info); !why.empty()) {
        return why;
    }
    ::fchmod(fd_, 0700);
    return {};
}

bool OwnDir::has(const std::string& name) const {
    struct stat info {};
    return ::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string OwnDir::read(const std::string& name, std::string& content) const {
    std::string path = pathOf(name);
    // Neither a link nor a FIFO is followed or waited on.
    int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ELOOP ? path + " is a symbolic link; remove it" : failed(path);
    }
    struct stat info {};
    std::string why;
    if (::fstat(fd, &info) != 0) {
        why = failed(path);
    } else if (!S_ISREG(info.st_mode)) {
        why = path + " is not a regular file; remove it";
    } else if (info.st_size > static_cast<off_t>(kMostBytes)) {
        why = path + " is too large for a PEM file";
    } else {
        why = distrust(path, info);
    }
    // A failure halfway leaves a partial text here, so `content` counts only when the returned
    // text is empty.
    content.clear();
    char buf[8192];
    for (ssize_t n = 0; why.empty() && (n = ::read(fd, buf, sizeof buf)) != 0;) {
        // An interrupted read matches neither branch and is tried again.
        if (n < 0 && errno != EINTR) {
            why = failed(path);
        } else if (n > 0) {
            content.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return why;
}

std::string OwnDir::replace(const std::string& name, const std::string& content,
                            mode_t mode) const {
    std::string tmp = name + ".tmp-" + hexEncode(randomBytes(8));
    int fd = ::openat(fd_, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return failed(pathOf(tmp));
    }
    // The umask can narrow the mode at creation (0644 under umask 077 gives 0600), so `fchmod`
    // sets it exactly, before any content is written.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, content);
    // Built before `close`, which could overwrite `errno`.
    std::string why = ok ? "" : failed(pathOf(name));
    if (::close(fd) != 0 && why.empty()) {
        why = failed(pathOf(name));
    }
    // The rename swaps the name in one step, so a reader finds either the old file or the complete
    // new one.
    if (why.empty() && ::renameat(fd_, tmp.c_str(), fd_, name.c_str()) != 0) {
        why = failed(pathOf(name));
    }
    if (!why.empty()) {
        ::unlinkat(fd_, tmp.c_str(), 0);
    }
    return why;
}

}  // namespace orvex::emulator
