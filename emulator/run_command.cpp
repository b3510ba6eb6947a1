#include "run_command.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace orvex::emulator {

namespace {

// The kernel's limit on one string of the environment (MAX_ARG_STRLEN), "INPUT=" and the
// terminating NUL included.
constexpr std::size_t kMaxEnvironmentString = 32 * 4096;

struct Pipe {
    int fd[2] = {-1, -1};
    bool open() { return pipe2(fd, O_CLOEXEC) == 0; }
    void closeBoth() {
        for (int& f : fd) {
            if (f >= 0) {
                ::close(f);
                f = -1;
            }
        }
    }
};

// Reads whatever is ready; false once the pipe reached its end.
bool drain(int fd, std::string& into, bool& truncated) {
    char buf[8192];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (n <= 0) {
        return false;
    }
    std::size_t room = kMaxStreamBytes > into.size() ? kMaxStreamBytes - into.size() : 0;
    into.append(buf, std::min(room, static_cast<std::size_t>(n)));
    truncated = truncated || static_cast<std::size_t>(n) > room;
    return true;
}

CommandOutcome failed(const std::string& why) { return {255, "", why + "\n", 0}; }

// The emulator's environment without its own INPUT, and the task's input as INPUT. A second
// INPUT beside the task's would leave it to the shell which one it takes.
std::vector<std::string> environmentWith(const std::optional<std::string>& input) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!std::string_view(*e).starts_with("INPUT=")) {
            env.emplace_back(*e);
        }
    }
    if (input) {
        env.push_back("INPUT=" + *input);
    }
    return env;
}

// A NULL-terminated array of pointers into `strings`, as execve wants it.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The time limit of one command, or the emulator stopping, whichever comes first.
struct Deadline {
    std::chrono::steady_clock::time_point at;
    const std::atomic<bool>& stop;
    bool reached() const { return stop.load() || std::chrono::steady_clock::now() >= at; }
};

// Copies the command's output until both pipes reach their end; false when time ran out first.
bool collectOutput(int outFd, int errFd, CommandOutcome& result, bool& truncated,
                   const Deadline& deadline) {
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        if (deadline.reached()) {
            return false;
        }
        pollfd fds[2] = {{outFd, static_cast<short>(outOpen ? POLLIN : 0), 0},
                         {errFd, static_cast<short>(errOpen ? POLLIN : 0), 0}};
        if (poll(fds, 2, 100) <= 0) {
            continue;
        }
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            outOpen = drain(outFd, result.out, truncated);
        }
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            errOpen = drain(errFd, result.err, truncated);
        }
    }
    return true;
}

// Waits for the shell to exit, leaving it unreaped; false when time ran out first. A shell can
// close its output and keep running, so the end of the pipes does not mean the end of the shell.
bool awaitExit(pid_t pid, const Deadline& deadline) {
    while (!deadline.reached()) {
        siginfo_t info{};
        int rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((rc == 0 && info.si_pid == pid) || (rc < 0 && errno != EINTR)) {
            return true;
        }
        poll(nullptr, 0, 20);
    }
    return false;
}

}  // namespace

CommandOutcome runCommand(const std::string& command, std::int64_t timeoutSeconds,
                          const std::atomic<bool>& stop, const std::optional<std::string>& input) {
    if (input && std::string_view("INPUT=").size() + input->size() + 1 > kMaxEnvironmentString) {
        return failed("the input is too long to hand to the command (at most 128 KiB)");
    }
    // Made before the fork: the child may only make async-signal-safe calls.
    std::vector<std::string> argStrings = {"sh", "-c", command};
    std::vector<std::string> envStrings = environmentWith(input);
    std::vector<char*> argv = pointersTo(argStrings);
    std::vector<char*> envp = pointersTo(envStrings);
    std::string dir =
        (std::filesystem::temp_directory_path() / "orvex-emulator-vm-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        return failed(std::string("cannot create scratch directory: ") + std::strerror(errno));
    }
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) {
        out.closeBoth();
        err.closeBoth();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return failed(std::string("pipe: ") + std::strerror(errno));
    }
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        setpgid(0, 0);
        int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devnull >= 0) {
            dup2(devnull, 0);
        }
        dup2(out.fd[1], 1);
        dup2(err.fd[1], 2);
        if (chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        execve("/bin/sh", argv.data(), envp.data());
        _exit(127);
    }
    ::close(out.fd[1]);
    out.fd[1] = -1;
    ::close(err.fd[1]);
    err.fd[1] = -1;
    CommandOutcome result;
    if (pid < 0) {
        result = failed(std::string("fork: ") + std::strerror(errno));
    } else {
        setpgid(pid, pid);
        Deadline deadline{started + std::chrono::seconds(timeoutSeconds), stop};
        bool truncated = false;
        bool inTime = collectOutput(out.fd[0], err.fd[0], result, truncated, deadline) &&
                      awaitExit(pid, deadline);
        // The whole group goes, so children that outlive the shell do not keep running unseen; and
        // it goes before the shell is reaped, while its process group ID cannot have been reused.
        kill(-pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (truncated) {
            result.err += "[output truncated at 1 MiB]\n";
        }
        // A command cut short by the emulator stopping did not run out of time, whatever its
        // clock says: 124 would tell the user to raise the time limit, which would not help.
        if (!inTime && stop.load()) {
            result.exitCode = 255;
            result.err += "job interrupted: the emulator stopped\n";
        } else if (!inTime) {
            result.exitCode = 124;
            result.err += "timed out after " + std::to_string(timeoutSeconds) + " s\n";
        }
    }
    out.closeBoth();
    err.closeBoth();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    result.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    return result;
}

}  // namespace orvex::emulator
