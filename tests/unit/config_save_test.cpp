/*
 * Checks what a save leaves on disk: contents, modes, links, and the message when a step fails.
 * Tests call SaveTo and then look at the result through LoadFrom, modeOf and list, where a
 * leftover temporary file would show up as an extra name. The umask and HOME belong to the whole
 * process, so they are changed through scoped objects. The file size limit is lowered in a forked
 * child, run by inChild, so that it does not bind later tests.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>

#include <gtest/gtest.h>

#include "config/config.hpp"
#include "config_testutil.hpp"

namespace orvex::config {
namespace {

using testutil::modeOf;
using testutil::readFile;
using testutil::ScopedEnv;
using testutil::ScopedUmask;
using testutil::TempDir;
using testutil::writeFile;

const Config kRecord{
    .ServerURL = "https://h",
    .APIKey = "ak_1",
    .SSHIdentity = "/home/u/.ssh/id",
    .SSHKeys = std::map<std::string, std::string>{{"SHA256:x", "/home/u/.ssh/x"}},
};

std::string saveError(const Config& c, const std::string& path) {
    auto saved = c.SaveTo(path);
    EXPECT_FALSE(saved.has_value()) << path;
    return saved ? "" : saved.error().message();
}

bool isSymlink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(ConfigSave, WritesWhatLoadReadsBack) {
    TempDir dir;
    ASSERT_TRUE(kRecord.SaveTo(dir.path("config.yaml")).has_value());
    EXPECT_EQ(readFile(dir.path("config.yaml")), encode(kRecord).value());
    EXPECT_EQ(LoadFrom(dir.path("config.yaml")).value(), kRecord);
}

TEST(ConfigSave, NewDirectoriesAre0700AndNewFile0600) {
    // None of these masks takes away a bit of the owner, so the result is the same under all
    // three; mask 0 shows that 0700 and 0600 are what the save itself asks for.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        ScopedUmask umask(mask);
        TempDir dir;
        ASSERT_TRUE(kRecord.SaveTo(dir.path("a/b/config.yaml")).has_value());
        EXPECT_EQ(modeOf(dir.path("a")), 0700) << mask;
        EXPECT_EQ(modeOf(dir.path("a/b")), 0700) << mask;
        EXPECT_EQ(modeOf(dir.path("a/b/config.yaml")), 0600) << mask;
        EXPECT_EQ(dir.list("a/b"), std::vector<std::string>{"config.yaml"});
    }
}

TEST(ConfigSave, UmaskAppliesToANewFile) {
    TempDir dir;
    // 0600 without the bits of 0266 is 0400. The directory is made before the mask is set, since
    // under it a new directory would lose its owner's write bit.
    ScopedUmask umask(0266);
    ASSERT_TRUE(kRecord.SaveTo(dir.path("config.yaml")).has_value());
    EXPECT_EQ(modeOf(dir.path("config.yaml")), 0400);
}

TEST(ConfigSave, ExistingFileAndDirectoryKeepTheirModes) {
    // Under this mask a new file asked for with 0604 would get 0600, so the old mode survives only
    // if the save sets it explicitly or keeps the file. The chmod calls in the setup are not
    // subject to the mask.
    ScopedUmask umask(077);
    TempDir dir;
    std::filesystem::create_directory(dir.path("d"));
    chmod(dir.path("d").c_str(), 0755);
    writeFile(dir.path("d/config.yaml"), "api_key: old\n");
    chmod(dir.path("d/config.yaml").c_str(), 0604);
    ASSERT_TRUE(kRecord.SaveTo(dir.path("d/config.yaml")).has_value());
    EXPECT_EQ(modeOf(dir.path("d")), 0755);
    EXPECT_EQ(modeOf(dir.path("d/config.yaml")), 0604);
    EXPECT_EQ(LoadFrom(dir.path("d/config.yaml")).value(), kRecord);
}

TEST(ConfigSave, AFileInAnotherGroupThanANewOneWouldGetIsRewrittenInPlace) {
    // In a directory that hands its group to new files, a replacement would land in
    // that group, and the kept bits 0640 would open the key to its members.
    TempDir dir;
    const gid_t other = 65534;
    if (chown(dir.path().c_str(), static_cast<uid_t>(-1), other) != 0) {
        GTEST_SKIP() << "needs root to give a directory to another group";
    }
    // The set-group-ID bit makes new files take the directory's group.
    chmod(dir.path().c_str(), 02755);
    const std::string path = dir.path("config.yaml");
    writeFile(path, "api_key: old\n");
    // The file just written took the directory's group, so it is moved back to the process's own
    // to make the two differ.
    ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), getegid()), 0);
    chmod(path.c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    ASSERT_TRUE(kRecord.SaveTo(path).has_value());

    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The same inode means the old file was written to; a rename over it would have brought a new
    // one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_gid, getegid());
    EXPECT_EQ(modeOf(path), 0640);
    EXPECT_EQ(LoadFrom(path).value(), kRecord);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"config.yaml"});
}

TEST(ConfigSave, ASymlinkStaysASymlinkAndItsTargetIsReplaced) {
    TempDir dir;
    std::filesystem::create_directory(dir.path("real"));
    writeFile(dir.path("real/config.yaml"), "api_key: old\n");
    chmod(dir.path("real/config.yaml").c_str(), 0640);
    // A chain: an absolute link to a relative one.
    std::filesystem::create_symlink("real/config.yaml", dir.path("rel-link"));
    std::filesystem::create_symlink(dir.path("rel-link"), dir.path("abs-link"));

    ASSERT_TRUE(kRecord.SaveTo(dir.path("abs-link")).has_value());

    EXPECT_TRUE(isSymlink(dir.path("abs-link")));
    EXPECT_TRUE(isSymlink(dir.path("rel-link")));
    EXPECT_EQ(std::filesystem::read_symlink(dir.path("rel-link")), "real/config.yaml");
    EXPECT_EQ(LoadFrom(dir.path("real/config.yaml")).value(), kRecord);
    EXPECT_EQ(modeOf(dir.path("real/config.yaml")), 0640);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"abs-link", "real", "rel-link"}));
    EXPECT_EQ(dir.list("real"), std::vector<std::string>{"config.yaml"});
}

TEST(ConfigSave, ADanglingSymlinkGetsItsTargetCreated) {
    TempDir dir;
    std::filesystem::create_symlink("target.yaml", dir.path("config.yaml"));
    ASSERT_TRUE(kRecord.SaveTo(dir.path("config.yaml")).has_value());
    EXPECT_TRUE(isSymlink(dir.path("config.yaml")));
    EXPECT_EQ(modeOf(dir.path("target.yaml")), 0600);
    EXPECT_EQ(LoadFrom(dir.path("config.yaml")).value(), kRecord);
}

TEST(ConfigSave, ADeviceIsWrittenInPlaceNotReplaced) {
    ASSERT_TRUE(kRecord.SaveTo("/dev/null").has_value());
    struct stat st {};
    // A rename over the path would have left a regular file where the device was, which root is
    // able to do.
    ASSERT_EQ(lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(ConfigSave, FailuresNameTheirStep) {
    TempDir dir;
    writeFile(dir.path("file"), "x");
    std::filesystem::create_directory(dir.path("dir"));
    std::filesystem::create_symlink("loop-b", dir.path("loop-a"));
    std::filesystem::create_symlink("loop-a", dir.path("loop-b"));
    std::filesystem::create_symlink("missing/config.yaml", dir.path("lost"));
    // Both paths through file fail at the same mkdir, since file is the first part that is not a
    // directory. Directories are made for the path as given, not for the target of a link, so lost
    // fails at open, and the message names the link.
    const struct {
        std::string path, want;
    } cases[] = {
        {dir.path("file/config.yaml"),
         "create config dir: mkdir " + dir.path("file") + ": not a directory"},
        {dir.path("file/sub/config.yaml"),
         "create config dir: mkdir " + dir.path("file") + ": not a directory"},
        {"", "write config: open : no such file or directory"},
        {dir.path("dir"), "write config: open " + dir.path("dir") + ": is a directory"},
        {dir.path("loop-a"),
         "write config: open " + dir.path("loop-a") + ": too many levels of symbolic links"},
        {dir.path("lost"),
         "write config: open " + dir.path("lost") + ": no such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveError(kRecord, c.path), c.want);
    }
    EXPECT_EQ(readFile(dir.path("file")), "x");
    EXPECT_TRUE(isSymlink(dir.path("lost")));
}

TEST(ConfigSave, SaveToTheDefaultPathWithoutHomeFails) {
    ScopedEnv env("HOME", std::nullopt);
    // Load takes an empty path as no file and gives defaults, but a save has nowhere to write and
    // must report it.
    EXPECT_EQ(saveError(kRecord, DefaultPath()), "write config: open : no such file or directory");
}

TEST(ConfigSave, AnUnwritableRecordLeavesTheFileAlone) {
    TempDir dir;
    writeFile(dir.path("config.yaml"), "api_key: old\n");
    // 2000 bytes is over the 1024 a key may have, so encoding fails before anything is written.
    const Config bad{.SSHKeys = std::map<std::string, std::string>{{std::string(2000, 'k'), "/k"}}};
    EXPECT_TRUE(saveError(bad, dir.path("config.yaml")).starts_with("marshal config: ssh_keys: "));
    EXPECT_EQ(readFile(dir.path("config.yaml")), "api_key: old\n");
}

TEST(ConfigSave, ErrorsNeverShowTheAPIKey) {
    TempDir dir;
    writeFile(dir.path("file"), "x");
    Config c = kRecord;
    c.APIKey = "SECRETKEY123";
    EXPECT_EQ(saveError(c, dir.path("file/config.yaml")).find("SECRETKEY123"), std::string::npos);
}

// Runs fn in a child process and returns what it wrote to the pipe it was given.
std::string inChild(void (*fn)(int out, const std::string& path), const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return "";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        fn(fds[1], path);
        // Returning instead would let the child run the rest of the test a second time.
        _exit(0);
    }
    // The parent's copy of the write end has to go, or read would wait for more after the child
    // has ended.
    close(fds[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        got.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child blocked on a full pipe would not exit.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return got;
}

// A file size limit makes the write of the new file fail half way, as a full disk would.
void saveUnderSizeLimit(int out, const std::string& path) {
    // By default this signal ends the process; when it is ignored, the write past the limit
    // returns an error the save can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{.rlim_cur = 4096, .rlim_max = 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        _exit(3);
    }
    // The identity alone is 1048576 bytes, 256 times the limit, so the first 4096 can be written
    // before the failure.
    const Config big{
        .ServerURL = "https://new", .APIKey = "k", .SSHIdentity = std::string(1 << 20, 'x')};
    auto saved = big.SaveTo(path);
    const std::string msg = saved ? "saved" : saved.error().message();
    if (write(out, msg.data(), msg.size()) < 0) {
        _exit(4);
    }
}

TEST(ConfigSave, AFailedWriteLeavesTheOldFileByteForByte) {
    TempDir dir;
    const std::string path = dir.path("config.yaml");
    // The comment would not survive a load and save, so finding it again shows that the old bytes
    // were left in place.
    const std::string old = "# the user's own file\nserver_url: https://old\napi_key: old\n";
    writeFile(path, old);
    chmod(path.c_str(), 0640);

    EXPECT_EQ(inChild(saveUnderSizeLimit, path),
              "write config: write " + path + ": file too large");

    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(modeOf(path), 0640);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"config.yaml"});
}

}  // namespace
}  // namespace orvex::config
