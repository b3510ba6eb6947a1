#include "base/temp_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>

#include "base/paths.hpp"
#include "base/stale_temps.hpp"
#include "base/system_message.hpp"

namespace orvex {

namespace {

// What the signal handler needs to remove the file: its name, in storage that outlives
// any TempFile, armed only while the file exists under that name. A path the kernel
// took fits, terminating zero included.
char gTempName[PATH_MAX];
volatile sig_atomic_t gTempArmed = 0;

extern "C" void removeTempAndRedeliver(int sig) {
    if (gTempArmed != 0) {
        unlink(gTempName);
    }
    redeliverWithDefaultAction(sig);
}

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

// Runs with the ending signals held back, so that none finds the file made and the
// handler not yet armed.
TempFile::TempFile(UniqueFd fd, std::string name)
    : signals_(removeTempAndRedeliver), fd_(std::move(fd)), name_(std::move(name)) {
    if (name_.size() < sizeof gTempName) {
        name_.copy(gTempName, name_.size());
        gTempName[name_.size()] = '\0';
        gTempArmed = 1;
    }
}

TempFile::~TempFile() {
    fd_.close();
    // The name goes and the handler is disarmed as one step, so that the handler never
    // removes a later file that happens to get the same name.
    EndingSignalsHeld held;
    if (!committed_) {
        unlink(name_.c_str());
    }
    gTempArmed = 0;
}

Result<std::unique_ptr<TempFile>> TempFile::createNextTo(const std::string& target) {
    const std::string dir = dirOf(target);
    std::string name = dir + "/" + tempPrefix(target) + "XXXXXX";
    std::unique_ptr<TempFile> file;
    {
        EndingSignalsHeld held;
        UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
        if (!fd) {
            return fail("create temporary file in " + dir + ": " + systemMessage(errno));
        }
        file.reset(new TempFile(std::move(fd), std::move(name)));
    }
    file->claim_ = claim(file->fd());
    return file;
}

int TempFile::renameTo(const std::string& target) {
    EndingSignalsHeld held;
    const int rc = rename(name_.c_str(), target.c_str());
    committed_ = rc == 0;
    if (committed_) {
        gTempArmed = 0;
    }
    return rc;
}

}  // namespace orvex
