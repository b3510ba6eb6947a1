#include "config/temp_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "config/paths.hpp"
#include "config/stale_temps.hpp"
#include "text/system_message.hpp"

namespace orvex::config {

namespace {

// Locks the new file before anything is written to it, so that no other save takes it
// for stale. The lock lives on a second descriptor, which stays open after the first is
// closed, until the rename. Where the file system has no locks, no save can claim a
// file, and none removes one.
UniqueFd claim(int fd) {
    UniqueFd second(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (second) {
        while (flock(second.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    return second;
}

}  // namespace

TempFile::~TempFile() {
    fd_.close();
    if (!committed_) {
        unlink(name_.c_str());
    }
}

Result<std::unique_ptr<TempFile>> TempFile::createNextTo(const std::string& target) {
    removeStaleTemps(target);
    const std::string dir = dirOf(target);
    std::string name = dir + "/" + tempPrefix(target) + "XXXXXX";
    UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
    if (!fd) {
        return fail("create temporary file in " + dir + ": " + text::systemMessage(errno));
    }
    UniqueFd lock = claim(fd.get());
    return std::unique_ptr<TempFile>(new TempFile(std::move(fd), std::move(lock), std::move(name)));
}

int TempFile::renameTo(const std::string& target) {
    const int rc = rename(name_.c_str(), target.c_str());
    committed_ = rc == 0;
    return rc;
}

}  // namespace orvex::config
