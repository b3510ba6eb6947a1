// Saves of the built program caught half way: the program is traced and held as it
// syncs the new text in its temporary file, the moment before the rename, so that what
// happens to that file does not depend on timing.

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <csignal>

#include <algorithm>

#include <gtest/gtest.h>

#include "config_testutil.hpp"

namespace orvex::config {
namespace {

using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

const std::string kOld = "server_url: http://old.test\napi_key: key-s3cret-1\n";

// What execve needs, built before fork.
struct Command {
    std::vector<std::string> argv;
    std::vector<std::string> env;

    static Command orvex(const TempDir& home, const std::vector<std::string>& args) {
        const char* bin = std::getenv("ORVEX_BIN");
        Command c{{bin != nullptr ? bin : "ORVEX_BIN is not set"},
                  {"HOME=" + home.path(), "LANG=C"}};
        c.argv.insert(c.argv.end(), args.begin(), args.end());
        for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) {
                c.env.push_back(std::string(name) + "=" + value);
            }
        }
        return c;
    }
};

std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) {
        out.push_back(const_cast<char*>(s.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

pid_t launch(const Command& c, bool traced) {
    auto argv = pointers(c.argv);
    auto envp = pointers(c.env);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (traced) {
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Runs the program to its end; its wait status.
int run(const Command& c) { return waitFor(launch(c, false)); }

// Where a save is held: as it syncs its temporary file, which holds the new text
// complete, or as it is about to rename that file, which it has closed by then.
const std::vector<long> kSync{SYS_fsync};
const std::vector<long> kRename{
#ifdef SYS_rename
    SYS_rename,
#endif
    SYS_renameat, SYS_renameat2};

// The program, held as it enters the first of the given system calls.
class HeldSave {
public:
    HeldSave(const Command& c, const std::vector<long>& calls) : pid_(launch(c, true)) {
        int status = waitFor(pid_);  // the stop at exec
        if (!WIFSTOPPED(status)) {
            pid_ = -1;
            return;
        }
        ptrace(PTRACE_SETOPTIONS, pid_, nullptr,
               reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
        long pass = 0;  // a signal meant for the program goes on to it
        while (ptrace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(pass)) == 0) {
            status = waitFor(pid_);
            if (!WIFSTOPPED(status)) {
                pid_ = -1;
                return;
            }
            pass = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
            __ptrace_syscall_info info{};
            if (pass == 0 &&
                ptrace(PTRACE_GET_SYSCALL_INFO, pid_, reinterpret_cast<void*>(sizeof info), &info) >
                    0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY &&
                std::ranges::count(calls, static_cast<long>(info.entry.nr)) > 0) {
                held_ = true;
                return;
            }
        }
    }
    HeldSave(const HeldSave&) = delete;
    HeldSave& operator=(const HeldSave&) = delete;
    ~HeldSave() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitFor(pid_);
        }
    }

    bool held() const { return held_; }

    // Sends sig (none when 0) and lets the program go on untraced; its wait status.
    int release(int sig = 0) {
        if (sig != 0) {
            kill(pid_, sig);
        }
        ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
        const int status = waitFor(pid_);
        pid_ = -1;
        held_ = false;
        return status;
    }

private:
    pid_t pid_;
    bool held_ = false;
};

// The temporary files of config.yaml in dir.
std::vector<std::string> temporaries(const TempDir& home) {
    std::vector<std::string> found;
    for (const std::string& name : home.list(".orvex")) {
        if (name.starts_with(".config.yaml.tmp-")) {
            found.push_back(name);
        }
    }
    return found;
}

// A home with a configuration and two key files to name in it.
void layOut(const TempDir& home) {
    std::filesystem::create_directories(home.path(".orvex"));
    std::filesystem::create_directories(home.path(".ssh"));
    writeFile(home.path(".orvex/config.yaml"), kOld);
    chmod(home.path(".orvex/config.yaml").c_str(), 0600);
    writeFile(home.path(".ssh/a"), "A");
    writeFile(home.path(".ssh/b"), "B");
}

Command setIdentity(const TempDir& home, const std::string& key) {
    return Command::orvex(home, {"config", "set", "ssh.identity", home.path(".ssh/" + key)});
}

TEST(ConfigSaveInterrupted, AnEndingSignalRemovesTheTemporaryAndStillEndsTheProgram) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir home;
        layOut(home);
        HeldSave save(setIdentity(home, "a"), kSync);
        ASSERT_TRUE(save.held()) << sig;
        ASSERT_EQ(temporaries(home).size(), 1u) << sig;

        const int status = save.release(sig);

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": " << status;
        EXPECT_EQ(home.list(".orvex"), std::vector<std::string>{"config.yaml"}) << sig;
        EXPECT_EQ(readFile(home.path(".orvex/config.yaml")), kOld) << sig;
    }
}

TEST(ConfigSaveInterrupted, AKilledSaveLeavesItsTemporaryToTheNextSave) {
    TempDir home;
    layOut(home);
    HeldSave killed(setIdentity(home, "a"), kSync);
    ASSERT_TRUE(killed.held());
    const int status = killed.release(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const auto left = temporaries(home);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(readFile(home.path(".orvex/" + left[0])).find("key-s3cret-1"), std::string::npos);

    EXPECT_EQ(run(setIdentity(home, "b")), 0);

    EXPECT_EQ(home.list(".orvex"), std::vector<std::string>{"config.yaml"});
    EXPECT_EQ(readFile(home.path(".orvex/config.yaml")),
              kOld + "ssh_identity: " + home.path(".ssh/b") + "\n");
}

TEST(ConfigSaveInterrupted, ASaveUnderWayKeepsItsTemporaryWhileAnotherSaves) {
    TempDir home;
    layOut(home);
    HeldSave first(setIdentity(home, "a"), kRename);
    ASSERT_TRUE(first.held());
    const auto underWay = temporaries(home);
    ASSERT_EQ(underWay.size(), 1u);

    EXPECT_EQ(run(setIdentity(home, "b")), 0);
    EXPECT_EQ(temporaries(home), underWay);

    const int status = first.release();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(home.list(".orvex"), std::vector<std::string>{"config.yaml"});
    EXPECT_EQ(readFile(home.path(".orvex/config.yaml")),
              kOld + "ssh_identity: " + home.path(".ssh/a") + "\n");
}

}  // namespace
}  // namespace orvex::config
