/*
 * Reads a file into memory in chunks until the end, keeping a missing file apart from a failed
 * read.
 */
#include "config/read_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "config/os_error.hpp"

namespace orvex::config {

namespace {

Result<std::string> readAll(int fd, const std::string& path) {
    std::string content;
    char buf[8192];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) {
            return content;
        }
        if (n < 0) {
            // A signal arrived before any data was read, so the read is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            return fail(pathError("read", path, errno));
        }
        content.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

Result<std::optional<std::string>> readWholeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            // An empty optional means no file; an existing empty file gives an empty string
            // instead.
            return std::optional<std::string>{};
        }
        return fail(pathError("open", path, errno));
    }
    auto content = readAll(fd, path);
    // Closed before the result is checked, so a failed read leaks no descriptor.
    close(fd);
    if (!content) {
        return fail(content.error());
    }
    return std::optional<std::string>{std::move(*content)};
}

}  // namespace orvex::config
