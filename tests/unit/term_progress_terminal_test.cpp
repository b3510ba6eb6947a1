#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ending_signals.hpp"
#include "support/screen.hpp"
#include "term/output_filter.hpp"
#include "term/progress.hpp"

// The progress line on a real pseudo-terminal: a child process has it as its controlling
// terminal and standard error, and shows its progress as the program does, through the
// output filter in front of std::cerr. The test reads the other end into a small model
// of a screen and looks at what a user would see.
namespace orvex::term {
namespace {

// Long enough for a loaded machine; only there so that a fault cannot hang the suite.
constexpr auto kGiveUpAfter = std::chrono::seconds(30);
constexpr size_t kColumns = e2e::kScreenColumns;

using e2e::Screen;

constexpr const char* kLastLine =
    "job job-1: running [##############xxxxxx] 2/3 done, 1 failed, 2s";

extern "C" void clearThenEnd(int sig) {
    ProgressLine::clearFromSignal();
    redeliverWithDefaultAction(sig);
}

// The child: the terminal as its controlling one and as standard error. It shows a job's
// progress, waits for one byte on `go` (or for Ctrl-C), then clears the line.
[[noreturn]] void showInChild(int terminal, int go) {
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, STDERR_FILENO);
    // Nothing typed is echoed, Ctrl-C included: the screen holds only what the program
    // wrote.
    termios settings{};
    tcgetattr(terminal, &settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(terminal, TCSANOW, &settings);
    setenv("TERM", "xterm", 1);
    signal(SIGINT, clearThenEnd);
    {
        const FilteredStream err(std::cerr);
        ProgressLine line(std::cerr, STDERR_FILENO);
        line.show({"job job-1", "pending", 0, 0, 3, std::chrono::seconds(0)});
        line.show({"job job-1", "running", 1, 0, 3, std::chrono::seconds(1)});
        line.show({"job job-1", "running", 2, 1, 3, std::chrono::seconds(2)});
        char byte = 0;
        [[maybe_unused]] const ssize_t n = read(go, &byte, 1);
        line.clear();
    }
    _exit(0);
}

class TermProgressOnATerminal : public ::testing::Test {
protected:
    void SetUp() override {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = kColumns;
        ASSERT_EQ(openpty(&master_, &terminal_, nullptr, nullptr, &size), 0);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            close(master_);
            close(fds[1]);
            showInChild(terminal_, fds[0]);
        }
        close(fds[0]);
        go_ = fds[1];
        close(terminal_);
        terminal_ = -1;
    }

    void TearDown() override {
        if (child_ > 0 && !reaped_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(go_);
        close(master_);
    }

    // Reads the terminal until its screen shows `wanted` on its first row, or until the
    // child has closed it (the terminal then reads as ended) when wanted is empty.
    void readUntil(const std::string& wanted) {
        const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
        while (std::chrono::steady_clock::now() < giveUp) {
            const auto rows = screen_.text();
            if (!wanted.empty() && !rows.empty() && rows[0] == wanted) {
                return;
            }
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) {
                continue;
            }
            char buf[4096];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) {
                ASSERT_TRUE(wanted.empty()) << "the terminal ended before showing " << wanted;
                return;
            }
            screen_.feed(std::string(buf, static_cast<size_t>(n)));
        }
        FAIL() << "gave up waiting for " << wanted;
    }

    int waitForChild() {
        int status = 0;
        EXPECT_EQ(waitpid(child_, &status, 0), child_);
        reaped_ = true;
        return status;
    }

    void expectCleanScreen() {
        EXPECT_TRUE(screen_.text().empty()) << screen_.text()[0];
        EXPECT_EQ(screen_.row(), 0u);
        EXPECT_EQ(screen_.column(), 0u);
        EXPECT_TRUE(screen_.cursorShown());
        EXPECT_EQ(screen_.unknown(), "");
    }

    Screen screen_;
    int master_ = -1;
    int terminal_ = -1;
    int go_ = -1;
    pid_t child_ = -1;
    bool reaped_ = false;
};

TEST_F(TermProgressOnATerminal, TheLineRedrawsInPlaceAndLeavesACleanScreen) {
    readUntil(kLastLine);
    // Each state drew over the one before, on the first row, without wrapping.
    EXPECT_EQ(screen_.text(), std::vector<std::string>{kLastLine});
    EXPECT_EQ(screen_.row(), 0u);
    EXPECT_FALSE(screen_.cursorShown());
    ASSERT_EQ(write(go_, "x", 1), 1);
    const int status = waitForChild();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    readUntil("");
    expectCleanScreen();
}

TEST_F(TermProgressOnATerminal, CtrlCErasesTheLineAndShowsTheCursor) {
    readUntil(kLastLine);
    ASSERT_EQ(write(master_, "\x03", 1), 1);  // the interrupt key: SIGINT for the child
    const int status = waitForChild();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    readUntil("");
    expectCleanScreen();
}

}  // namespace
}  // namespace orvex::term
