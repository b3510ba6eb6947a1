#include "config/atomic_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/os_error.hpp"
#include "config/paths.hpp"
#include "config/temp_file.hpp"

namespace orvex::config {

namespace {

Result<> writeAll(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(pathError("write", path, errno));
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// Devices and pipes cannot be replaced by a rename (think --config /dev/stdout):
// they are written in place as they always were.
Result<> writeInPlace(const std::string& target, std::string_view data, const std::string& path) {
    const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return fail(pathError("open", path, errno));
    }
    auto written = writeAll(fd, data, path);
    if (close(fd) != 0 && written) {
        return fail(pathError("close", path, errno));
    }
    return written;
}

// A rename would replace even a file its owner made read-only: ask the kernel, as an
// in-place write would, whether the file may be written at all.
Result<> checkWritable(const std::string& target, const std::string& path) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return fail(pathError("open", path, errno));
    }
    close(fd);
    return {};
}

// The existing file's owner and permission bits carry over to its replacement.
Result<> copyAttributes(int fd, const struct stat& old, const std::string& path) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root can give a file away; anyone else keeps the replacement as
            // their own, as a new file would be.
        }
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
        return fail(pathError("chmod", path, errno));
    }
    return {};
}

// Makes the rename itself durable. Some file systems cannot sync a directory; the
// file is in place by now either way, so this is best effort.
void syncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

Result<> writeThroughTemp(const std::string& target, const struct stat* old,
                          std::string_view data, const std::string& path) {
    auto temp = TempFile::createNextTo(target);
    if (!temp) {
        return fail(temp.error());
    }
    TempFile& file = **temp;
    if (old != nullptr) {
        if (auto copied = copyAttributes(file.fd(), *old, path); !copied) {
            return copied;
        }
    }
    if (auto written = writeAll(file.fd(), data, path); !written) {
        return written;
    }
    if (fsync(file.fd()) != 0) {
        return fail(pathError("sync", path, errno));
    }
    if (file.closeFd() != 0) {
        return fail(pathError("close", path, errno));
    }
    if (file.renameTo(target) != 0) {
        return fail(pathError("rename", path, errno));
    }
    syncDirectory(dirOf(target));
    return {};
}

}  // namespace

Result<> replaceFile(const std::string& path, std::string_view data) {
    if (path.empty()) {
        return fail(pathError("open", path, ENOENT));
    }
    auto target = finalTarget(path);
    if (!target) {
        return fail(target.error());
    }
    struct stat old {};
    if (stat(target->c_str(), &old) != 0) {
        return writeThroughTemp(*target, nullptr, data, path);
    }
    if (S_ISDIR(old.st_mode)) {
        return fail(pathError("open", path, EISDIR));
    }
    if (!S_ISREG(old.st_mode)) {
        return writeInPlace(*target, data, path);
    }
    if (auto writable = checkWritable(*target, path); !writable) {
        return writable;
    }
    return writeThroughTemp(*target, &old, data, path);
}

}  // namespace orvex::config
