#include "term/terminal.hpp"

#include <termios.h>

#include <cerrno>
#include <csignal>

#include "base/ending_signals.hpp"
#include "base/system_message.hpp"

namespace orvex::term {

namespace {

// What the signal handler needs to put the terminal back; armed only while echo is off.
int gTerminalFd = -1;
termios gSavedSettings{};
volatile sig_atomic_t gArmed = 0;

extern "C" void restoreAndRedeliver(int sig) {
    if (gArmed != 0) {
        tcsetattr(gTerminalFd, TCSANOW, &gSavedSettings);
    }
    redeliverWithDefaultAction(sig);
}

// Echo off from construction to destruction, the saved settings armed for the handler.
class EchoOff {
public:
    EchoOff(int fd, const termios& saved) : fd_(fd) {
        gTerminalFd = fd;
        gSavedSettings = saved;
        gArmed = 1;
    }
    ~EchoOff() {
        // Retried so that a stray signal cannot leave the terminal silent.
        while (tcsetattr(fd_, TCSANOW, &gSavedSettings) != 0 && errno == EINTR) {
        }
        gArmed = 0;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    Result<> apply() const {
        termios hidden = gSavedSettings;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        hidden.c_lflag |= ICANON | ISIG;
        hidden.c_iflag |= ICRNL;
        if (tcsetattr(fd_, TCSANOW, &hidden) != 0) {
            return fail(systemMessage(errno));
        }
        return {};
    }

private:
    int fd_;
};

Result<std::string> lineOf(Result<LineReader::Line> read) {
    if (!read) {
        return fail(read.error());
    }
    if (!read->complete) {
        return fail("EOF");
    }
    std::string text = std::move(read->text);
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

}  // namespace

Result<std::optional<std::string>> readHiddenLine(LineReader& in) {
    termios saved{};
    if (tcgetattr(in.fd(), &saved) != 0) {
        return std::nullopt;
    }
    // Handlers first, so that no moment passes with echo off and no way back.
    EndingSignalGuard signals(restoreAndRedeliver);
    EchoOff echoOff(in.fd(), saved);
    if (auto applied = echoOff.apply(); !applied) {
        return fail(applied.error());
    }
    auto line = lineOf(in.readLine());
    if (!line) {
        return fail(line.error());
    }
    return std::optional<std::string>(std::move(*line));
}

}  // namespace orvex::term
