/*
 * Runs the real emulator program as a child process for tests that need the whole executable. The
 * constructor forks, sends the child's stderr to a scratch file, and waits on its stdout until it
 * has announced its address and, over HTTPS, its CA file. Port and CA path are cut out of that
 * greeting, while log and lastCode read the stderr file afresh at each call. stop ends the child
 * and keeps its exit status; the destructor calls it if the test did not.
 */
#include "emulator_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

namespace orvex::emulator {

namespace {

// Far longer than a start takes, however busy the machine.
constexpr auto kStartWait = std::chrono::seconds(60);

std::vector<std::string> environmentOf(const EmulatorProcess::Start& start) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // Inherited variables that the test names are left out here. Those with a value are added
        // below, and those without one stay removed.
        if (!start.env.contains(entry.substr(0, entry.find('=')))) {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : start.env) {
        if (value) {
            env.push_back(name + "=" + *value);
        }
    }
    return env;
}

// The pointers refer to the strings' own buffers, so the vector must stay alive and unchanged
// until execve. The closing null marks the end of the list for execve.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (auto& t : texts) {
        p.push_back(t.data());
    }
    p.push_back(nullptr);
    return p;
}

// Reads lines from `fd` until both the URL and, over HTTPS, the CA line came, or it ended.
std::string readHello(int fd, bool https) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + kStartWait;
    // The text is known not to be empty when back() is reached, since a marker was found first.
    // Waiting for the newline keeps a half-read port or path from being used.
    while (out.find("listening on ") == std::string::npos ||
           (https && out.find("CA certificate: ") == std::string::npos) || out.back() != '\n') {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            ADD_FAILURE() << "the emulator did not say where it listens: " << out;
            break;
        }
        char buf[512];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace

EmulatorProcess::EmulatorProcess(const Start& start) {
    std::vector<std::string> argv{ORVEX_EMULATOR_PROGRAM};
    argv.insert(argv.end(), start.args.begin(), start.args.end());
    std::vector<std::string> env = environmentOf(start);
    std::string logPath = scratch_.path() + "/stderr";
    int out[2];
    // The close-on-exec flag closes both pipe ends in the new program, while the copy that dup2
    // places on descriptor 1 stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        int err = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out[1], 1);
        ::dup2(err, 2);
        // Comes after the log file is opened and before execve, so a relative program path is
        // resolved in the new directory.
        if (!start.workDir.empty() && ::chdir(start.workDir.c_str()) != 0) {
            ::_exit(126);
        }
        auto args = pointers(argv);
        auto envp = pointers(env);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    bool https = std::find(argv.begin(), argv.end(), "--http") == argv.end();
    // The parent's write end is closed by now. Otherwise a child that died early would leave this
    // read waiting for the timeout instead of seeing the end of the pipe.
    std::string hello = readHello(out[0], https);
    ::close(out[0]);
    if (auto at = hello.find("listening on "); at != std::string::npos) {
        // Takes the last colon on that line, so the one after a URL scheme does not matter: a line
        // ending in :8443 gives 8443.
        auto colon = hello.rfind(':', hello.find('\n', at));
        port_ = std::atoi(hello.c_str() + colon + 1);
    }
    if (auto at = hello.find("CA certificate: "); at != std::string::npos) {
        at += std::string("CA certificate: ").size();
        caFile_ = hello.substr(at, hello.find(" (trust it", at) - at);
    }
}

EmulatorProcess::~EmulatorProcess() {
    if (pid_ > 0) {
        stop();
    }
}

std::string EmulatorProcess::log() const {
    std::ifstream in(scratch_.path() + "/stderr", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string EmulatorProcess::lastCode(const std::string& what, const std::string& email) const {
    std::string prefix = what + " code for " + email + ": ";
    std::istringstream lines(log());
    std::string code;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(prefix)) {
            // Later lines overwrite earlier ones, so the newest code wins; without a match the
            // result is empty.
            code = line.substr(prefix.size());
        }
    }
    return code;
}

int EmulatorProcess::stop() {
    // Makes a second call harmless and keeps kill from getting 0 or -1, which would signal a whole
    // group of processes.
    if (pid_ <= 0) {
        return status_;
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    // A signal can interrupt the wait, which is then repeated so that the child is really
    // collected.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // A child ended by a signal has no exit code and is reported as -1.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

}  // namespace orvex::emulator
