#include "base/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "base/os_error.hpp"
#include "base/system_message.hpp"

namespace orvex {

namespace {

// Reads fd to its end, but stops as soon as it has more than kSmallFileLimit bytes, so
// that neither a huge file nor an endless device is held whole.
struct Bounded {
    std::string bytes;
    bool tooLarge = false;
    int err = 0;  // errno of a failed read
};

Bounded readBounded(int fd) {
    Bounded r;
    char buf[8192];
    while (r.bytes.size() <= kSmallFileLimit) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) {
            return r;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            r.err = errno;
            return r;
        }
        r.bytes.append(buf, static_cast<size_t>(n));
    }
    r.tooLarge = true;
    return r;
}

// Only a regular file is read; the descriptor then blocks again, as reads expect.
Result<> requireRegular(int fd, const std::string& path) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return fail(pathError("stat", path, errno));
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(path + " is not a regular file");
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return fail(pathError("open", path, errno));
    }
    return {};
}

}  // namespace

Result<std::string> readSmallFile(const std::string& path) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. O_NOCTTY: a terminal
    // named here must not become ours.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return fail(pathError("open", path, errno));
    }
    if (auto regular = requireRegular(fd, path); !regular) {
        close(fd);
        return fail(regular.error());
    }
    Bounded content = readBounded(fd);
    close(fd);
    if (content.err != 0) {
        return fail(pathError("read", path, content.err));
    }
    if (content.tooLarge) {
        return fail(path + " is larger than 1 MiB");
    }
    return std::move(content.bytes);
}

Result<std::string> readSmallInput(int fd) {
    Bounded content = readBounded(fd);
    if (content.err != 0) {
        return fail(systemMessage(content.err));
    }
    if (content.tooLarge) {
        return fail("input is larger than 1 MiB");
    }
    return std::move(content.bytes);
}

Result<std::optional<std::string>> readWholeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::optional<std::string>{};
        }
        return fail(pathError("open", path, errno));
    }
    Bounded content = readBounded(fd);
    close(fd);
    if (content.err != 0) {
        return fail(pathError("read", path, content.err));
    }
    if (content.tooLarge) {
        return fail(path + " is larger than 1 MiB");
    }
    return std::optional<std::string>{std::move(content.bytes)};
}

}  // namespace orvex
