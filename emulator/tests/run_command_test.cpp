/*
 * Runs real shell commands through runCommand and checks the outcome it hands back: the exit code,
 * the two captured streams and the duration. Beyond plain runs, the tests cover the ways a run is
 * bounded or cleaned up, namely the time limit, the process group, the scratch directory, the
 * output cap and the stop flag. They lean on common shell tools and on /proc, so they need a Linux
 * system.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "run_command.hpp"

namespace orvex::emulator {
namespace {

// The stop flag for runs that nothing is to interrupt.
const std::atomic<bool> kKeepRunning{false};

// Gone, or a zombie waiting for whoever reaps orphans here: either way it runs no more.
bool stillRuns(pid_t pid) {
    // Signal 0 delivers nothing; it only asks about the process.
    if (kill(pid, 0) != 0) {
        return false;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The text looks like "123 (sleep) Z 1 ...". The name may itself hold a parenthesis, so the
    // last one is taken, and the state letter stands two places after it. Text too short for that
    // counts as still running, which makes the caller poll again.
    auto close = text.rfind(')');
    return close == std::string::npos || text.size() < close + 3 || text[close + 2] != 'Z';
}

TEST(RunCommand, CapturesBothStreamsAndTheExitCode) {
    struct Case {
        const char* command;
        std::int64_t exitCode;
        const char* out;
        const char* err;
    };
    // A shell killed by signal 15 is reported as 143, and 127 is the shell's own code for a
    // command it cannot find. The bare cat ends at once only if its standard input is at its end.
    for (const Case& c :
         {Case{"echo hello", 0, "hello\n", ""}, Case{"echo oops >&2; exit 3", 3, "", "oops\n"},
          Case{"printf 'a\\nb'; printf c >&2", 0, "a\nb", "c"}, Case{"false", 1, "", ""},
          Case{"kill -TERM $$", 128 + 15, "", ""}, Case{"cat", 0, "", ""},
          Case{"no-such-command-here 2>/dev/null", 127, "", ""}}) {
        CommandOutcome outcome = runCommand(c.command, 30, kKeepRunning);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.command;
        EXPECT_EQ(outcome.out, c.out) << c.command;
        EXPECT_EQ(outcome.err, c.err) << c.command;
        EXPECT_GE(outcome.durationMs, 0);
    }
}

TEST(RunCommand, WorksInAScratchDirectoryThatIsRemovedAfterwards) {
    CommandOutcome outcome = runCommand("pwd; touch left-behind; ls", 30, kKeepRunning);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::string dir = outcome.out.substr(0, outcome.out.find('\n'));
    EXPECT_NE(dir.find("orvex-emulator-vm-"), std::string::npos) << dir;
    // Only the touched file is listed, so the directory was empty when the command began.
    EXPECT_EQ(outcome.out, dir + "\nleft-behind\n");
    EXPECT_FALSE(std::filesystem::exists(dir)) << dir;
}

TEST(RunCommand, KillsTheCommandAtTheTimeLimit) {
    // The second case closes its output first, so only the time limit can end it.
    for (const char* command : {"echo started; sleep 30", "exec >/dev/null 2>&1; sleep 30",
                                "sleep 30 & echo $! > pid; wait"}) {
        CommandOutcome outcome = runCommand(command, 1, kKeepRunning);
        EXPECT_EQ(outcome.exitCode, 124) << command;
        EXPECT_NE(outcome.err.find("timed out after 1 s"), std::string::npos)
            << command << ": " << outcome.err;
    }
}

TEST(RunCommand, LeavesNoProcessOfTheGroupBehind) {
    // Kept outside the command's scratch directory, which is gone by the time the pid is read.
    std::string marker = std::filesystem::temp_directory_path() /
                         ("orvex-emulator-test-pid-" + std::to_string(getpid()));
    // The sleep writes to /dev/null, so it does not hold the output pipes open and the command
    // itself ends at once.
    CommandOutcome outcome =
        runCommand("(sleep 30 >/dev/null 2>&1 & echo $! > " + marker + ")", 30, kKeepRunning);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::ifstream in(marker);
    pid_t pid = 0;
    in >> pid;
    std::filesystem::remove(marker);
    ASSERT_GT(pid, 0);
    // The background child was killed with its group; once reaped by init it is gone for good.
    for (int i = 0; i < 500 && stillRuns(pid); ++i) {
        // At most 500 waits of 10 ms, about 5 s: well short of the 30 s after which the sleep
        // would end by itself and hide a failure.
        usleep(10000);
    }
    EXPECT_FALSE(stillRuns(pid)) << "process " << pid << " still runs";
}

TEST(RunCommand, CapsEachStreamAtOneMebibyte) {
    CommandOutcome outcome =
        runCommand("head -c 3000000 /dev/zero; echo small >&2", 30, kKeepRunning);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out.size(), 1u << 20);
    // The note about the cut goes to the error stream, after the command's own text, so the
    // captured output holds nothing but the command's bytes.
    EXPECT_EQ(outcome.err, "small\n[output truncated at 1 MiB]\n");
}

TEST(RunCommand, HandsTheInputOverAsINPUTOnly) {
    // An INPUT of the emulator's own never reaches a command, beside the task's or instead of it.
    ASSERT_EQ(setenv("INPUT", "the emulator's", 1), 0);
    // The first part prints "unset" only when INPUT is missing, not when it is empty; the second
    // counts the entries, so a duplicate would show as 2.
    const char* command = "printf '%s|' \"${INPUT-unset}\"; env | grep -c '^INPUT='";
    CommandOutcome without = runCommand(command, 30, kKeepRunning);
    CommandOutcome with = runCommand(command, 30, kKeepRunning, std::string("a b\nc"));
    CommandOutcome empty = runCommand(command, 30, kKeepRunning, std::string());
    unsetenv("INPUT");
    EXPECT_EQ(without.out, "unset|0\n") << without.err;
    EXPECT_EQ(with.out, "a b\nc|1\n") << with.err;
    EXPECT_EQ(empty.out, "|1\n") << empty.err;

    // The kernel takes an environment string of at most 128 KiB.
    CommandOutcome tooLong = runCommand("true", 30, kKeepRunning, std::string(128 << 10, 'x'));
    EXPECT_EQ(tooLong.exitCode, 255);
    EXPECT_EQ(tooLong.err, "the input is too long to hand to the command (at most 128 KiB)\n");
    // "INPUT=" and the terminating null take 7 of the 131072 bytes, which leaves 131065 for the
    // value.
    CommandOutcome longest = runCommand("printf %s \"$INPUT\" | wc -c", 30, kKeepRunning,
                                        std::string((128 << 10) - 7, 'x'));
    EXPECT_EQ(longest.exitCode, 0) << longest.err;
    EXPECT_EQ(longest.out, std::to_string((128 << 10) - 7) + "\n");
}

TEST(RunCommand, StopsWhenTheEmulatorStops) {
    // Set before the run starts, and the limit is an hour, so the time limit cannot be what ends
    // the sleep.
    std::atomic<bool> stop{true};
    CommandOutcome outcome = runCommand("sleep 30", 3600, stop);
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(outcome.err, "job interrupted: the emulator stopped\n");
}

}  // namespace
}  // namespace orvex::emulator
