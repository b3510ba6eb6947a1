#include "text/terminal.hpp"

#include <signal.h>
#include <termios.h>

#include <array>
#include <cerrno>

#include "text/system_message.hpp"

namespace orvex::text {

namespace {

// The signals whose default action ends the program while a user may be typing.
constexpr std::array kSignals{SIGINT, SIGTERM, SIGQUIT, SIGHUP};

// What the signal handler needs to put the terminal back; armed only while echo is off.
int gTerminalFd = -1;
termios gSavedSettings{};
volatile sig_atomic_t gArmed = 0;

extern "C" void restoreAndRedeliver(int sig) {
    if (gArmed != 0) {
        tcsetattr(gTerminalFd, TCSANOW, &gSavedSettings);
    }
    // The signal stays blocked until this handler returns; then it is delivered again
    // and has its usual effect.
    signal(sig, SIG_DFL);
    raise(sig);
}

// Routes the ending signals through restoreAndRedeliver while it lives. A signal the
// program was told to ignore stays ignored.
class SignalGuard {
public:
    SignalGuard() {
        struct sigaction action {};
        action.sa_handler = restoreAndRedeliver;
        sigemptyset(&action.sa_mask);
        for (int sig : kSignals) {
            sigaddset(&action.sa_mask, sig);
        }
        for (size_t i = 0; i < kSignals.size(); ++i) {
            installed_[i] = sigaction(kSignals[i], nullptr, &previous_[i]) == 0 &&
                            previous_[i].sa_handler != SIG_IGN &&
                            sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }
    ~SignalGuard() {
        for (size_t i = 0; i < kSignals.size(); ++i) {
            if (installed_[i]) {
                sigaction(kSignals[i], &previous_[i], nullptr);
            }
        }
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::array<bool, kSignals.size()> installed_{};
};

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
    SignalGuard signals;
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

}  // namespace orvex::text
