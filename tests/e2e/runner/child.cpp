#include "child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>

#include "support/screen.hpp"

namespace orvex::e2e {

namespace {

using Clock = std::chrono::steady_clock;

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Outcome<Pipe> makePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return failure(std::string("pipe: ") + std::strerror(errno));
    }
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Everything the child needs, prepared before fork: after it only system calls run.
struct Launch {
    std::vector<char*> argv;
    std::vector<char*> envp;
    int in = -1;
    int out = -1;
    int err = -1;
    int tty = -1;
    int report = -1;  // receives errno when exec fails
};

[[noreturn]] void becomeChild(const Launch& l, const ChildPlan& plan) {
    setsid();
    if (l.tty >= 0) {
        ioctl(l.tty, TIOCSCTTY, 0);
    }
    dup2(l.in, 0);
    dup2(l.out, 1);
    dup2(l.err, 2);
    // Nothing of the runner (the service's sockets above all) may leak into the program.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    bool ok = chdir(plan.cwd.c_str()) == 0;
    umask(plan.umask);
    bool fsizeLimited = false;
    for (const auto& [resource, value] : plan.limits) {
        rlimit limit{value, value};
        ok = ok && setrlimit(resource, &limit) == 0;
        fsizeLimited = fsizeLimited || resource == RLIMIT_FSIZE;
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    // Past the size limit a write should fail with EFBIG rather than kill the program.
    struct sigaction ign {};
    ign.sa_handler = fsizeLimited ? SIG_IGN : SIG_DFL;
    sigaction(SIGXFSZ, &ign, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (ok) {
        execve(l.argv[0], l.argv.data(), l.envp.data());
    }
    int e = errno;
    ssize_t unused = write(l.report, &e, sizeof e);
    (void)unused;
    _exit(127);
}

std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) {
        out.push_back(const_cast<char*>(s.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

// Count of read calls the program has made, or -1 when the system will not tell.
long readCalls(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = 0;
    while (in >> key >> value) {
        if (key == "syscr:") {
            return value;
        }
    }
    return -1;
}

// Typed text goes in one line at a time, each only once the program waits for input
// on the terminal with nothing left unread, so that a prompt that flushes or changes
// the terminal settings cannot swallow the next answer. The terminal hands typed bytes
// to its reader a moment after they are written, so an empty input queue alone does
// not prove the last line was read: the program must also have finished a read since.
bool waitsForInput(pid_t pid, int slave, long readsWhenTyped) {
    int queued = 0;
    if (ioctl(slave, TIOCINQ, &queued) == 0 && queued > 0) {
        return false;
    }
    if (readsWhenTyped >= 0 && readCalls(pid) == readsWhenTyped) {
        return false;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    std::string fd;
    if (!(in >> number)) {
        return true;  // no way to tell: type at once
    }
    in >> fd;
    return number == "0" && fd == "0x0";  // read(0, ...)
}

std::deque<std::string> typedChunks(const std::string& text) {
    std::deque<std::string> chunks;
    std::string chunk;
    for (char c : text) {
        chunk += c;
        if (c == '\n' || c == '\x04') {
            chunks.push_back(std::move(chunk));
            chunk.clear();
        }
    }
    if (!chunk.empty()) {
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// Reads what is there; closes the descriptor at end of file.
void drain(UniqueFd& fd, std::string& into) {
    char buf[65536];
    while (fd.open()) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            fd.reset();
        } else {
            return;
        }
    }
}

struct Streams {
    UniqueFd out;
    UniqueFd err;
    UniqueFd in;  // write end of the stdin pipe while text is left
    UniqueFd master;
    UniqueFd slave;
    std::string pendingIn;
    std::deque<std::string> typing;
    long readsWhenTyped = -1;  // the program's read count when the last line went in
};

void feedStdin(Streams& s) {
    while (s.in.open() && !s.pendingIn.empty()) {
        ssize_t n = ::write(s.in.get(), s.pendingIn.data(), s.pendingIn.size());
        if (n > 0) {
            s.pendingIn.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    s.in.reset();
}

// Waits up to timeoutMs for output, room for input, or the end of the program (exitFd,
// its pidfd, when not -1); then takes what is there.
void pollOnce(Streams& s, ChildResult& r, int timeoutMs, int exitFd) {
    pollfd fds[5];
    nfds_t n = 0;
    for (UniqueFd* fd : {&s.out, &s.err, &s.master}) {
        if (fd->open()) {
            fds[n++] = pollfd{fd->get(), POLLIN, 0};
        }
    }
    if (s.in.open()) {
        fds[n++] = pollfd{s.in.get(), POLLOUT, 0};
    }
    if (exitFd >= 0) {
        fds[n++] = pollfd{exitFd, POLLIN, 0};
    }
    poll(fds, n, timeoutMs);
    drain(s.out, r.out);
    drain(s.err, r.err);
    if (s.master.open()) {
        std::string shown;
        drain(s.master, shown);
        r.terminal += shown;
    }
    feedStdin(s);
}

bool exited(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

void reap(pid_t pid, ChildResult& r) {
    kill(-pid, SIGKILL);  // whatever the program left running in its group
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        r.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
    }
}

// The 10 ms steps pace the typing and bound each wait; the program's output and its end
// (through a pidfd, where the system has them) wake the runner at once, so that a case
// does not wait out a step after the program is done.
// The interrupt a case asks for once the service has had so many requests and the delay
// after that has passed: SIGINT to the program (not its group), or on a screen the
// interrupt key typed as a user would, which the terminal turns into SIGINT for the
// program and echoes.
struct Interrupt {
    const ChildPlan& plan;
    int terminal = -1;  // the screen's master side, if the program writes to one
    std::optional<Clock::time_point> due;
    bool sent = false;

    void step(pid_t pid) {
        if (sent || !plan.interrupt || !plan.requestsSoFar) {
            return;
        }
        if (!due && plan.requestsSoFar() >= plan.interrupt->first) {
            due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(plan.interrupt->second));
        }
        if (due && Clock::now() >= *due) {
            if (terminal >= 0) {
                sent = ::write(terminal, "\x03", 1) == 1;
            } else {
                kill(pid, SIGINT);
                sent = true;
            }
        }
    }
};

void supervise(pid_t pid, Streams& s, ChildResult& r, Clock::time_point deadline,
               Interrupt interrupt) {
    UniqueFd exitFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    bool running = true;
    // A screen's terminal reads as ended once the program and all it started have closed
    // it and everything written to it has been read.
    const bool screen = interrupt.plan.screen;
    auto outputOpen = [&] { return s.out.open() || s.err.open() || (screen && s.master.open()); };
    while (running || outputOpen()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            r.timedOut = true;
            break;
        }
        if (running && exited(pid)) {
            reap(pid, r);
            running = false;
        }
        if (running) {
            interrupt.step(pid);
        }
        // Nothing left to read but what the terminal may still hand over: it passes on what
        // the program wrote a moment later, so a case with a terminal waits one more step.
        if (!running && !outputOpen()) {
            if (s.master.open()) {
                pollOnce(s, r, static_cast<int>(std::min<long>(left.count(), 10)), -1);
            }
            break;
        }
        if (running && !s.typing.empty() && waitsForInput(pid, s.slave.get(), s.readsWhenTyped)) {
            std::string& chunk = s.typing.front();
            s.readsWhenTyped = readCalls(pid);
            ssize_t n = ::write(s.master.get(), chunk.data(), chunk.size());
            if (n > 0) {
                chunk.erase(0, static_cast<size_t>(n));
            }
            if (chunk.empty()) {
                s.typing.pop_front();
            }
        }
        pollOnce(s, r, static_cast<int>(std::min<long>(left.count(), 10)),
                 running ? exitFd.get() : -1);
    }
    if (running) {
        reap(pid, r);
    }
}

// The terminal of a screen: the program's standard output and error and its controlling
// terminal; the runner keeps only the master side, so that it reads as ended once the
// program is gone. Ctrl-C does not flush it: the kernel would otherwise drop what the
// program wrote and the runner has not read yet, and the screen would depend on timing.
Outcome<UniqueFd> openScreen(Launch& l, std::vector<UniqueFd>& childEnds) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = kScreenColumns;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        return failure(std::string("openpty: ") + std::strerror(errno));
    }
    UniqueFd kept(master);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios settings{};
    tcgetattr(slave, &settings);
    settings.c_lflag |= NOFLSH;
    tcsetattr(slave, TCSANOW, &settings);
    l.out = l.err = l.tty = slave;
    childEnds.emplace_back(slave);
    return kept;
}

Outcome<> openOutputPipes(Streams& s, Launch& l, std::vector<UniqueFd>& childEnds) {
    auto out = makePipe();
    auto err = makePipe();
    if (!out || !err) {
        return failure(out ? err.error() : out.error());
    }
    s.out = std::move(out->read);
    s.err = std::move(err->read);
    l.out = out->write.get();
    l.err = err->write.get();
    childEnds.push_back(std::move(out->write));
    childEnds.push_back(std::move(err->write));
    return {};
}

Outcome<Streams> openStreams(const ChildPlan& plan, Launch& l, std::vector<UniqueFd>& childEnds) {
    Streams s;
    if (plan.screen) {
        auto terminal = openScreen(l, childEnds);
        if (!terminal) {
            return failure(terminal.error());
        }
        s.master = std::move(*terminal);
    } else if (auto piped = openOutputPipes(s, l, childEnds); !piped) {
        return failure(piped.error());
    }
    if (plan.ttyText) {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            return failure(std::string("openpty: ") + std::strerror(errno));
        }
        s.master.reset(master);
        s.slave.reset(slave);
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        l.in = l.tty = slave;
        s.typing = typedChunks(*plan.ttyText);
    } else if (plan.stdinText) {
        auto in = makePipe();
        if (!in) {
            return failure(in.error());
        }
        s.in = std::move(in->write);
        l.in = in->read.get();
        childEnds.push_back(std::move(in->read));
        s.pendingIn = *plan.stdinText;
    } else {
        UniqueFd null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        l.in = null.get();
        childEnds.push_back(std::move(null));
    }
    for (UniqueFd* fd : {&s.out, &s.err, &s.in, &s.master}) {
        if (fd->open()) {
            setNonBlocking(fd->get());
        }
    }
    return s;
}

}  // namespace

Outcome<ChildResult> runChild(const ChildPlan& plan) {
    std::vector<std::string> argvStrings{plan.program};
    argvStrings.insert(argvStrings.end(), plan.args.begin(), plan.args.end());
    Launch l{.argv = pointers(argvStrings), .envp = pointers(plan.env)};
    std::vector<UniqueFd> childEnds;
    auto streams = openStreams(plan, l, childEnds);
    auto report = makePipe();
    if (!streams || !report) {
        return failure(streams ? report.error() : streams.error());
    }
    l.report = report->write.get();
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(plan.timeoutSeconds));
    pid_t pid = fork();
    if (pid < 0) {
        return failure(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        becomeChild(l, plan);
    }
    childEnds.clear();
    report->write.reset();
    ChildResult r;
    supervise(pid, *streams, r, deadline,
              Interrupt{.plan = plan, .terminal = plan.screen ? streams->master.get() : -1});
    int execErrno = 0;
    if (::read(report->read.get(), &execErrno, sizeof execErrno) == sizeof execErrno) {
        return failure("cannot run " + plan.program + ": " + std::strerror(execErrno));
    }
    return r;
}

}  // namespace orvex::e2e
