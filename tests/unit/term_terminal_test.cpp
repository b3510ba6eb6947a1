#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "term/line_reader.hpp"
#include "term/prompt.hpp"

// The hidden password read on a real pseudo-terminal: a child process takes the
// terminal as its controlling one and asks for a password, the test types on the
// other end, and then looks at what the terminal echoed and at its settings.
namespace orvex::term {
namespace {

// Long enough for a loaded machine; only there so that a fault cannot hang the suite.
constexpr auto kGiveUpAfter = std::chrono::seconds(30);

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The child: the terminal on standard input, the outcome of one password prompt
// written to `report` as "ok:<value>|<output>" or "error:<message>|<output>".
[[noreturn]] void askInChild(int terminal, int report) {
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, STDIN_FILENO);
    LineReader in(STDIN_FILENO);
    std::ostringstream out;
    auto password = promptPassword(out, in, "Password: ");
    const std::string outcome =
        password ? "ok:" + *password : "error:" + password.error().message();
    const std::string text = outcome + "|" + out.str();
    const ssize_t written = write(report, text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
}

class HiddenRead : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &terminal_, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(tcgetattr(terminal_, &before_), 0);
        ASSERT_TRUE(before_.c_lflag & ECHO) << "a new terminal echoes";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            close(master_);
            close(fds[0]);
            askInChild(terminal_, fds[1]);
        }
        close(fds[1]);
        report_ = fds[0];
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    void TearDown() override {
        if (child_ > 0 && !reaped_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(report_);
        close(master_);
        close(terminal_);
    }

    // Waits until the child has switched echo off: it then waits for the hidden line.
    void waitForHiddenPrompt() {
        const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
        termios now{};
        while (tcgetattr(terminal_, &now) == 0 && (now.c_lflag & ECHO) != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "echo never went off";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(now.c_lflag & ICANON) << "line mode stays on";
        EXPECT_TRUE(now.c_lflag & ISIG) << "interrupt keys stay on";
    }

    void type(const std::string& text) {
        ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    int waitForChild() {
        int status = 0;
        EXPECT_EQ(waitpid(child_, &status, 0), child_);
        reaped_ = true;
        return status;
    }

    std::string readAll(int fd) {
        std::string all;
        char buf[4096];
        ssize_t n = 0;
        while ((n = read(fd, buf, sizeof buf)) > 0) {
            all.append(buf, static_cast<size_t>(n));
        }
        return all;
    }

    void expectSettingsRestored() {
        termios after{};
        ASSERT_EQ(tcgetattr(terminal_, &after), 0);
        EXPECT_TRUE(after.c_lflag & ECHO) << "echo is back on";
        EXPECT_TRUE(sameSettings(before_, after)) << "every setting is as before";
    }

    int master_ = -1;
    int terminal_ = -1;
    int report_ = -1;
    pid_t child_ = -1;
    bool reaped_ = false;
    termios before_{};
};

TEST_F(HiddenRead, TypedPasswordIsNotEchoedAndAnEmptyLineFollows) {
    waitForHiddenPrompt();
    type(" pw-s3cret \n");
    const int status = waitForChild();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The value keeps its blanks: only the line ending goes.
    EXPECT_EQ(readAll(report_), "ok: pw-s3cret |Password: \n");
    EXPECT_EQ(readAll(master_).find("s3cret"), std::string::npos) << "nothing was echoed";
    expectSettingsRestored();
}

TEST_F(HiddenRead, EndOfInputOnTheTerminalFailsWithoutAskingAgain) {
    waitForHiddenPrompt();
    type("\x04");
    const int status = waitForChild();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readAll(report_), "error:read password: EOF|Password: ");
    expectSettingsRestored();
}

TEST_F(HiddenRead, CtrlCRestoresTheTerminalThenEndsTheProgramBySIGINT) {
    waitForHiddenPrompt();
    type("pw-s3");
    type("\x03");  // the terminal's interrupt key: SIGINT for the reading process
    const int status = waitForChild();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(readAll(report_), "");
    expectSettingsRestored();
}

TEST_F(HiddenRead, SIGTERMRestoresTheTerminalThenEndsTheProgram) {
    waitForHiddenPrompt();
    ASSERT_EQ(kill(child_, SIGTERM), 0);
    const int status = waitForChild();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    expectSettingsRestored();
}

}  // namespace
}  // namespace orvex::term
