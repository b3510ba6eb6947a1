#pragma once

#include <memory>
#include <string>

#include "base/error.hpp"
#include "config/unique_fd.hpp"

namespace orvex::config {

// A temporary file that is removed unless it was renamed into place.
class TempFile {
public:
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // Creates the file next to target, claimed for this save (see removeStaleTemps),
    // after removing what killed saves left there. mkstemp creates it with 0600 less the
    // umask: the mode a new config file gets.
    static Result<std::unique_ptr<TempFile>> createNextTo(const std::string& target);

    int fd() const { return fd_.get(); }

    // Closes the file, reporting what close reports (a late write error on some file
    // systems). The claim holds until the file is renamed or removed.
    int closeFd() { return fd_.close(); }

    int renameTo(const std::string& target);

private:
    TempFile(UniqueFd fd, UniqueFd claim, std::string name)
        : fd_(std::move(fd)), claim_(std::move(claim)), name_(std::move(name)) {}

    UniqueFd fd_;
    UniqueFd claim_;  // a second descriptor of the file, holding the lock
    std::string name_;
    bool committed_ = false;
};

}  // namespace orvex::config
