#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>

#include "base/os_error.hpp"
#include "base/paths.hpp"
#include "base/stale_temps.hpp"
#include "base/temp_file.hpp"
#include "base/unique_fd.hpp"

namespace orvex {

namespace {

// The file a save found at its path, open for writing.
struct Existing {
    UniqueFd fd;
    struct stat st;
};

bool isSymlink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Opens what is at path for writing, or finds nothing there. The kernel resolves the
// path, so its own rules for following symlinks hold (no following another user's link
// in a sticky shared directory), and it answers as it would for an in-place write: a
// file its owner made read-only is refused. A symlink whose file is missing gets that
// file created, as writing through the link would.
Result<std::optional<Existing>> openExisting(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    int err = errno;
    if (!fd && err == ENOENT) {
        if (!isSymlink(path)) {
            return std::optional<Existing>{};
        }
        fd = UniqueFd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
        err = errno;
    }
    if (!fd) {
        return fail(pathError("open", path, err));
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) {
        return fail(pathError("stat", path, errno));
    }
    return std::optional<Existing>{Existing{std::move(fd), st}};
}

// Writing into another user's file would hand them what it holds (the API key), however
// the file was reached. Devices and pipes of the system itself, such as /dev/null, are
// root's and take the text as they always did.
Result<> checkOwner(const struct stat& st, const std::string& path) {
    if (st.st_uid == geteuid() || (!S_ISREG(st.st_mode) && st.st_uid == 0)) {
        return {};
    }
    return fail("refusing to write " + path + ": it belongs to another user (uid " +
                std::to_string(st.st_uid) + ")");
}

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

// Devices and pipes cannot be replaced by a rename (think --config /dev/stdout): they
// take the text as a stream.
Result<> writeStream(Existing& file, std::string_view data, const std::string& path) {
    auto written = writeAll(file.fd.get(), data, path);
    if (file.fd.close() != 0 && written) {
        return fail(pathError("close", path, errno));
    }
    return written;
}

// Claims room for the new text before the old text is touched, so that a full disk or a
// size limit fails the save with the old file whole. A file system that cannot reserve
// space leaves the write unguarded.
Result<> reserve(const Existing& file, size_t size, const std::string& path) {
    const off_t wanted = static_cast<off_t>(size);
    if (wanted <= file.st.st_size || fallocate(file.fd.get(), 0, 0, wanted) == 0) {
        return {};
    }
    const int err = errno;
    if (err == EOPNOTSUPP || err == ENOSYS) {
        return {};
    }
    // A reservation that failed part way may have grown the file.
    if (ftruncate(file.fd.get(), file.st.st_size) != 0) {
        // The old text is still whole; the error below is the one that matters.
    }
    return fail(pathError("write", path, err));
}

// Rewrites the file itself, which keeps its owner, group and mode, and which every path
// that reaches it then shows. Unlike a replacement this is not all-or-nothing: a crash
// part way leaves a mix of old and new text.
Result<> rewriteInPlace(Existing& file, std::string_view data, const std::string& path) {
    if (auto reserved = reserve(file, data.size(), path); !reserved) {
        return reserved;
    }
    if (auto written = writeAll(file.fd.get(), data, path); !written) {
        return written;
    }
    if (ftruncate(file.fd.get(), static_cast<off_t>(data.size())) != 0) {
        return fail(pathError("truncate", path, errno));
    }
    if (fsync(file.fd.get()) != 0) {
        return fail(pathError("sync", path, errno));
    }
    if (file.fd.close() != 0) {
        return fail(pathError("close", path, errno));
    }
    return {};
}

// Whether a rename over path replaces the file everywhere it is seen: path must name it
// directly, and be its only name. Past a symlink the file lives elsewhere, and a rename
// would put a new file in place of the link; a file with other hard links would go on
// showing the old text (the key logout removed) under those names.
bool replaceable(const std::string& path, const struct stat& st) {
    struct stat entry {};
    return st.st_nlink == 1 && lstat(path.c_str(), &entry) == 0 && entry.st_dev == st.st_dev &&
           entry.st_ino == st.st_ino;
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

// The new text goes to a temporary file next to path, which is renamed over it once
// complete. The replacement of an existing file keeps its permission bits; should it
// come out in another group, those bits would mean something else, and the file is
// rewritten in place instead.
Result<> writeThroughTemp(const std::string& path, Existing* old, std::string_view data) {
    auto temp = TempFile::createNextTo(path);
    if (!temp) {
        return fail(temp.error());
    }
    TempFile& file = **temp;
    if (old != nullptr) {
        struct stat made {};
        if (fstat(file.fd(), &made) != 0) {
            return fail(pathError("stat", path, errno));
        }
        if (made.st_gid != old->st.st_gid) {
            temp->reset();
            return rewriteInPlace(*old, data, path);
        }
        if (fchmod(file.fd(), old->st.st_mode & 07777) != 0) {
            return fail(pathError("chmod", path, errno));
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
    if (file.renameTo(path) != 0) {
        return fail(pathError("rename", path, errno));
    }
    syncDirectory(dirOf(path));
    return {};
}

}  // namespace

Result<> replaceFile(const std::string& path, std::string_view data) {
    if (path.empty()) {
        return fail(pathError("open", path, ENOENT));
    }
    auto existing = openExisting(path);
    if (!existing) {
        return fail(existing.error());
    }
    Existing* file = *existing ? &**existing : nullptr;
    if (file != nullptr) {
        if (auto owned = checkOwner(file->st, path); !owned) {
            return owned;
        }
        if (!S_ISREG(file->st.st_mode)) {
            return writeStream(*file, data, path);
        }
    }
    // What killed saves left next to the file goes, whichever way this save writes.
    removeStaleTemps(path);
    if (file != nullptr && !replaceable(path, file->st)) {
        return rewriteInPlace(*file, data, path);
    }
    return writeThroughTemp(path, file, data);
}

}  // namespace orvex
