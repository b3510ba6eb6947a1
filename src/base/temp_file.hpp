#pragma once

#include <memory>
#include <string>

#include "base/ending_signals.hpp"
#include "base/error.hpp"
#include "base/unique_fd.hpp"

namespace orvex {

// A temporary file that is removed unless it was renamed into place, also when SIGINT,
// SIGTERM, SIGQUIT or SIGHUP ends the program meanwhile (the signal then has its usual
// effect). One at a time.
class TempFile {
public:
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // Creates the file next to target, claimed for this save (see removeStaleTemps).
    // mkstemp creates it with 0600 less the umask: the mode a new config file gets.
    static Result<std::unique_ptr<TempFile>> createNextTo(const std::string& target);

    int fd() const { return fd_.get(); }

    // Closes the file, reporting what close reports (a late write error on some file
    // systems). The claim holds until the file is renamed or removed.
    int closeFd() { return fd_.close(); }

    int renameTo(const std::string& target);

private:
    TempFile(UniqueFd fd, std::string name);

    EndingSignalGuard signals_;
    UniqueFd fd_;
    UniqueFd claim_;  // a second descriptor of the file, holding the lock
    std::string name_;
    bool committed_ = false;
};

}  // namespace orvex
