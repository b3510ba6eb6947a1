#include "config/temp_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "config/paths.hpp"
#include "text/system_message.hpp"

namespace orvex::config {

TempFile::~TempFile() {
    closeFd();
    if (!committed_) {
        unlink(name_.c_str());
    }
}

Result<std::unique_ptr<TempFile>> TempFile::createNextTo(const std::string& target) {
    const std::string dir = dirOf(target);
    // Cut long names so that the temporary name stays within NAME_MAX.
    std::string name = dir + "/." + baseOf(target).substr(0, 200) + ".tmp-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail("create temporary file in " + dir + ": " + text::systemMessage(errno));
    }
    return std::unique_ptr<TempFile>(new TempFile(fd, std::move(name)));
}

int TempFile::closeFd() {
    const int rc = fd_ >= 0 ? close(fd_) : 0;
    fd_ = -1;
    return rc;
}

int TempFile::renameTo(const std::string& target) {
    const int rc = rename(name_.c_str(), target.c_str());
    committed_ = rc == 0;
    return rc;
}

}  // namespace orvex::config
