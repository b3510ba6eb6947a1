#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "base/system_message.hpp"
#include "commands/ssh/ssh.hpp"

namespace orvex::commands {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// PATH as execvp reads it: unset means the system's default search path.
std::string searchPath() {
    if (const char* path = std::getenv("PATH")) {
        return path;
    }
    const size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0) {
        return "";
    }
    std::string path(size, '\0');
    confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

// The connection to the service stays open for reuse until exit; ssh must not inherit
// it (nor any other descriptor of ours above standard error).
void closeOwnDescriptorsOnExec() {
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return;
    }
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != own) {
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
        }
    }
    closedir(dir);
}

}  // namespace

std::string findInPath(const std::string& name) {
    const std::string path = searchPath();
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        const size_t length = end == std::string::npos ? end : end - start;
        std::string_view dir = std::string_view(path).substr(start, length);
        if (dir.empty()) {
            dir = ".";
        }
        std::string candidate;
        candidate.reserve(dir.size() + 1 + name.size());
        candidate.append(dir);
        candidate.push_back('/');
        candidate.append(name);
        if (isExecutableFile(candidate)) {
            return candidate;
        }
        if (end == std::string::npos) {
            return "";
        }
        start = end + 1;
    }
}

Result<> execSSH(const std::string& ipv6, const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err) {
    const std::string program = findInPath("ssh");
    if (program.empty()) {
        return fail("ssh not found in PATH: no executable file named ssh in its directories");
    }
    const std::vector<std::string> argv = buildSSHArgs(ipv6, args);
    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        cargv.push_back(const_cast<char*>(a.c_str()));
    }
    cargv.push_back(nullptr);

    err << "Connecting to ubuntu@" << ipv6 << "...\n";
    // Whatever is still buffered would be lost with the process image.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    closeOwnDescriptorsOnExec();
    // execv, not execvp: the program was found above, and a file the system cannot run
    // must be an error rather than a script handed to /bin/sh.
    execv(program.c_str(), cargv.data());
    // Unwrapped: the system's reason alone, such as "argument list too long".
    return fail(systemMessage(errno));
}

}  // namespace orvex::commands
