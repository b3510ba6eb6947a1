/*
 * Compares the exact bytes a ProgressLine writes for a sequence of states. The helper written()
 * sends them through an OutputFilter into a string, while the descriptor it passes only stands for
 * the kind of output: a pipe gives one plain line per change, a pseudo-terminal gives a single
 * line redrawn in place. Expected terminal output is put together by drawn(). TERM and the window
 * width have to be set before the ProgressLine is made, since both affect the form of the line.
 */
#include "term/progress.hpp"

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "term/output_filter.hpp"

// The progress line's bytes, as the program writes them: through the output filter that
// stands in front of standard error. A pipe is a stream that is no terminal; a
// pseudo-terminal's own end is one, of the width the test gives it.
namespace orvex::term {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

ProgressState job(int64_t completed, int64_t failed, int64_t total, milliseconds elapsed = {},
                  std::string status = "running") {
    return {"job job-1", std::move(status), completed, failed, total, elapsed};
}

// The counts stay at 0, and the expected lines for such a state have neither counts nor a bar.
ProgressState swarm(std::string status, milliseconds elapsed = {}) {
    return {"swarm swarm-9", std::move(status), 0, 0, 0, elapsed};
}

// Shows the states in turn on a line whose descriptor is fd, then clears it twice;
// gives everything written.
std::string written(int fd, const std::vector<ProgressState>& states) {
    std::ostringstream target;
    OutputFilter filter(*target.rdbuf());
    std::ostream err(&filter);
    {
        ProgressLine line(err, fd);
        for (const auto& state : states) {
            line.show(state);
        }
        line.clear();
        // The second clear must add nothing: the expected strings hold one erase at most.
        line.clear();
    }
    // The filter may still hold text, so it is flushed before the target is read.
    err.flush();
    return target.str();
}

class TermProgressPlain : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
    void TearDown() override {
        close(fds_[0]);
        close(fds_[1]);
    }
    int fd() const { return fds_[1]; }

private:
    int fds_[2] = {-1, -1};
};

// A change of elapsed time alone gives no new line: the first case shows five states but expects
// three lines, as the second and fourth differ from the one before only in time. In the fourth
// case the status has its line break escaped while the line's own newline passes the same filter
// raw, so the status has to be escaped before it gets there.
TEST_F(TermProgressPlain, OneLineForEachChangeOfCountsOrStatus) {
    const struct {
        const char* name;
        std::vector<ProgressState> states;
        const char* want;
    } cases[] = {
        {"a job to its end",
         {job(0, 0, 3), job(0, 0, 3, seconds(1)), job(2, 0, 3, seconds(2)),
          job(2, 0, 3, seconds(3)), job(3, 0, 3, seconds(4), "completed")},
         "job job-1: running, 0/3 done, 0 failed\n"
         "job job-1: running, 2/3 done, 0 failed\n"
         "job job-1: completed, 3/3 done, 0 failed\n"},
        {"failures count as a change",
         {job(1, 0, 3), job(1, 1, 3), job(1, 1, 3, seconds(9))},
         "job job-1: running, 1/3 done, 0 failed\n"
         "job job-1: running, 1/3 done, 1 failed\n"},
        {"a swarm has its status only",
         {swarm("pending"), swarm("pending", seconds(5)), swarm("active", seconds(6))},
         "swarm swarm-9: pending\n"
         "swarm swarm-9: active\n"},
        {"the service's text stays on one line and drives nothing",
         {job(0, 0, 1, {}, "run\r\nning\x1b[2J")},
         "job job-1: run\\x0d\\x0aning\\x1b[2J, 0/1 done, 0 failed\n"},
        {"nothing shown, nothing written", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(fd(), c.states), c.want) << c.name;
    }
}

// A pseudo-terminal of the given width; the line is drawn for its terminal end.
class TermProgressLive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &terminal_, nullptr, nullptr, nullptr), 0);
        const char* term = std::getenv("TERM");
        if (term != nullptr) {
            savedTerm_ = term;
        }
        // Fixed here because the environment running the tests may have no TERM or a dumb one,
        // which would give plain lines.
        setenv("TERM", "xterm", 1);
    }
    void TearDown() override {
        if (savedTerm_) {
            setenv("TERM", savedTerm_->c_str(), 1);
        } else {
            // TERM was not set before, so it is removed again; an empty value would not be the
            // same.
            unsetenv("TERM");
        }
        close(master_);
        close(terminal_);
    }

    int terminalOfWidth(unsigned short columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        EXPECT_EQ(ioctl(terminal_, TIOCSWINSZ, &size), 0);
        return terminal_;
    }

private:
    int master_ = -1;
    int terminal_ = -1;
    std::optional<std::string> savedTerm_;
};

// Terminal control sequences: kHide hides the cursor, kRedraw returns to the first column and
// erases to the end of the row, and kErase does the same and shows the cursor again. They are
// expected raw although they pass the filter.
constexpr const char* kHide = "\x1b[?25l";
constexpr const char* kRedraw = "\r\x1b[K";
constexpr const char* kErase = "\r\x1b[K\x1b[?25h";

// The cursor is hidden once before the first line and shown once at the end; two lines a and b
// give kHide, kRedraw a, kRedraw b, kErase.
std::string drawn(std::initializer_list<std::string> lines) {
    std::string out = kHide;
    for (const auto& line : lines) {
        out += kRedraw + line;
    }
    return out + kErase;
}

// The bar has 20 cells and parts are rounded down: 2 of 3 done is 13.3, so 13 marks, and 1 failed
// of 100 is 0.2, so none. With 7 done and 9 failed of 4, the failed marks take all 20 cells and
// leave none for the done ones. Time is cut to whole seconds, so 999 ms still reads 0s and causes
// no redraw.
TEST_F(TermProgressLive, OneLineRedrawnInPlaceThenErased) {
    const struct {
        const char* name;
        // The text must be shorter than this. For 2/3 at 5s the line with a bar takes 64 columns
        // and without it 42, which fits 44. At 36 the tail from the comma on takes 24, so the
        // start is cut to 8 characters and three dots, 35 in all.
        unsigned short width;
        std::vector<ProgressState> states;
        std::string want;
    } cases[] = {
        {"counts, bar and time, redrawn only when the line changes",
         80,
         {job(0, 0, 3), job(0, 0, 3, milliseconds(999)), job(2, 0, 3, seconds(65)),
          job(3, 0, 3, seconds(3605), "completed")},
         drawn({"job job-1: running [....................] 0/3 done, 0 failed, 0s",
                "job job-1: running [#############.......] 2/3 done, 0 failed, 1m5s",
                "job job-1: completed [####################] 3/3 done, 0 failed, 1h0m5s"})},
        {"failed VMs have their own mark",
         80,
         {job(1, 1, 4, seconds(59)), job(0, 1, 100, seconds(60))},
         drawn({"job job-1: running [#####xxxxx..........] 1/4 done, 1 failed, 59s",
                "job job-1: running [....................] 0/100 done, 1 failed, 1m0s"})},
        {"counts beyond the total keep the bar whole",
         80,
         {job(7, 9, 4)},
         drawn({"job job-1: running [xxxxxxxxxxxxxxxxxxxx] 7/4 done, 9 failed, 0s"})},
        {"a swarm: its status and the time",
         80,
         {swarm("pending", seconds(12)), swarm("active", seconds(13))},
         drawn({"swarm swarm-9: pending, 12s", "swarm swarm-9: active, 13s"})},
        {"too narrow for the bar",
         44,
         {job(2, 0, 3, seconds(5))},
         drawn({"job job-1: running, 2/3 done, 0 failed, 5s"})},
        {"too narrow for the start: the counts and the time stay",
         36,
         {job(2, 0, 3, seconds(5))},
         drawn({"job job-..., 2/3 done, 0 failed, 5s"})},
        {"the service's text stays on one line and drives nothing",
         80,
         {swarm("\x1b]0;owned\x07\n")},
         drawn({"swarm swarm-9: \\x1b]0;owned\\x07\\x0a, 0s"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(terminalOfWidth(c.width), c.states), c.want) << c.name;
    }
}

// Whatever the width, the line stays within it and never wraps.
TEST_F(TermProgressLive, TheLineIsAlwaysNarrowerThanTheTerminal) {
    // The status mixes a two-byte and a three-byte character, so cutting by bytes or counting
    // bytes as columns would show up at some width.
    const ProgressState wide = {"job job-" + std::string(30, '7'),
                                "r\xc3\xa9union\xe4\xb8\xad",
                                123456,
                                7,
                                999999,
                                seconds(100000)};
    for (unsigned short width = 1; width <= 120; ++width) {
        const std::string out = written(terminalOfWidth(width), {wide});
        // The first kRedraw is the right one to look for, because kErase begins with the same
        // bytes.
        const size_t start = out.find(kRedraw) + std::string(kRedraw).size();
        const std::string line = out.substr(start, out.rfind(kErase) - start);
        size_t columns = 0;
        // Unsigned, since as a signed char a byte such as 0xc3 would be negative and count as
        // ASCII.
        for (unsigned char c : line) {
            // Each character counted once: ASCII at one column, the others at two.
            columns += c < 0x80 ? 1 : ((c & 0xc0) == 0xc0 ? 2 : 0);
        }
        // Strictly less: at width 1 only an empty line passes.
        EXPECT_LT(columns, width) << "width " << width << ": " << line;
    }
}

// The same state is shown twice. Without the clear between them the second would change nothing
// and not be drawn, so clear must also forget the last line.
TEST_F(TermProgressLive, ShowAfterClearDrawsAfresh) {
    std::ostringstream err;
    ProgressLine line(err, terminalOfWidth(80));
    line.show(swarm("pending"));
    line.clear();
    line.show(swarm("pending"));
    line.clear();
    EXPECT_EQ(err.str(),
              drawn({"swarm swarm-9: pending, 0s"}) + drawn({"swarm swarm-9: pending, 0s"}));
}

TEST_F(TermProgressLive, ADumbTerminalHasPlainLines) {
    setenv("TERM", "dumb", 1);
    EXPECT_EQ(written(terminalOfWidth(80), {swarm("pending"), swarm("active", seconds(1))}),
              "swarm swarm-9: pending\nswarm swarm-9: active\n");
}

}  // namespace
}  // namespace orvex::term
