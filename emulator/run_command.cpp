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

namespace orvex::emulator {

namespace {

constexpr std::size_t kMaxOutput = 1 << 20;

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
  std::size_t room = kMaxOutput > into.size() ? kMaxOutput - into.size() : 0;
  into.append(buf, std::min(room, static_cast<std::size_t>(n)));
  truncated = truncated || static_cast<std::size_t>(n) > room;
  return true;
}

CommandOutcome failed(const std::string& why) {
  return {255, "", why + "\n", 0};
}

}  // namespace

CommandOutcome runCommand(const std::string& command, std::int64_t timeoutSeconds, const std::atomic<bool>& stop) {
  std::string dir = (std::filesystem::temp_directory_path() / "orvex-emulator-vm-XXXXXX").string();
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
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) {
      dup2(devnull, 0);
    }
    dup2(out.fd[1], 1);
    dup2(err.fd[1], 2);
    if (chdir(dir.c_str()) != 0) {
      _exit(126);
    }
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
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
    auto deadline = started + std::chrono::seconds(timeoutSeconds);
    bool outOpen = true;
    bool errOpen = true;
    bool truncated = false;
    bool timedOut = false;
    while (outOpen || errOpen) {
      if (std::chrono::steady_clock::now() >= deadline || stop.load()) {
        timedOut = true;
        kill(-pid, SIGKILL);
        break;
      }
      pollfd fds[2] = {{out.fd[0], static_cast<short>(outOpen ? POLLIN : 0), 0},
                       {err.fd[0], static_cast<short>(errOpen ? POLLIN : 0), 0}};
      if (poll(fds, 2, 100) <= 0) {
        continue;
      }
      if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        outOpen = drain(out.fd[0], result.out, truncated);
      }
      if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        errOpen = drain(err.fd[0], result.err, truncated);
      }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Children that outlive the shell would keep running unseen.
    kill(-pid, SIGKILL);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (truncated) {
      result.err += "[output truncated at 1 MiB]\n";
    }
    if (timedOut) {
      result.exitCode = 124;
      result.err += stop.load() ? "killed: the emulator is stopping\n"
                                : "timed out after " + std::to_string(timeoutSeconds) + " s\n";
    }
  }
  out.closeBoth();
  err.closeBoth();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  result.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  return result;
}

}  // namespace orvex::emulator
