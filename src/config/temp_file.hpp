#pragma once

#include <memory>
#include <string>

#include "base/error.hpp"

namespace orvex::config {

// A temporary file that is removed unless it was renamed into place.
class TempFile {
public:
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // mkstemp creates it with 0600 less the umask: the mode a new config file gets.
    static Result<std::unique_ptr<TempFile>> createNextTo(const std::string& target);

    int fd() const { return fd_; }

    // Closes the file, reporting what close reports (a late write error on some file
    // systems).
    int closeFd();

    int renameTo(const std::string& target);

private:
    TempFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

    int fd_;
    std::string name_;
    bool committed_ = false;
};

}  // namespace orvex::config
