#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "emulator_process.hpp"

namespace orvex::emulator {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command as the user nobody: the other user of the machine, the attacker.
void asNobody(const std::string& command) {
    std::string line =
        "setpriv --reuid=nobody --regid=nogroup --clear-groups -- /bin/sh -c '" + command + "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// A place where the attacker can work: a scratch directory nobody may enter, holding a
// directory anybody may write to (as /tmp is), and a valid CA of the attacker's there.
struct Machine {
    ScratchDir scratch;
    std::string shared = scratch.path() + "/shared";
    std::string attackerCa = shared + "/ca";

    Machine() {
        ::chmod(scratch.path().c_str(), 0755);
        fs::create_directory(shared);
        ::chmod(shared.c_str(), 01777);
        TlsFiles files;
        EXPECT_EQ(prepareTls(attackerCa, "127.0.0.1", files), "");
        ::chmod(attackerCa.c_str(), 0755);
        ::chmod((attackerCa + "/ca-key.pem").c_str(), 0644);
    }
    // The attacker's CA, copied into `dir` by the attacker.
    void plantCa(const std::string& dir) {
        asNobody("cp " + attackerCa + "/ca.pem " + attackerCa + "/ca-key.pem " + dir);
    }
    // The user's own directory for the emulator, private as it should be.
    std::string ownDir() {
        std::string dir = scratch.path() + "/own";
        fs::create_directory(dir);
        ::chmod(dir.c_str(), 0700);
        return dir;
    }
};

bool skipUnlessRoot() { return ::geteuid() != 0; }

struct Refusal {
    const char* what;
    // Prepares the machine; the TLS directory that the emulator must not use.
    std::function<std::string(Machine&)> prepare;
    const char* says;
};

TEST(TlsDir, RefusesADirectoryOrFileAnotherUserCouldHavePlanted) {
    if (skipUnlessRoot()) {
        GTEST_SKIP() << "needs root, to act as the user nobody";
    }
    for (const Refusal& c : {
             Refusal{"a directory another user made",
                     [](Machine& m) {
                         std::string dir = m.shared + "/tls";
                         asNobody("mkdir -m 0755 " + dir);
                         m.plantCa(dir);
                         return dir;
                     },
                     "belongs to another user"},
             Refusal{"a directory of the user's that group members may write to",
                     [](Machine& m) {
                         std::string dir = m.ownDir();
                         ::chmod(dir.c_str(), 0770);
                         return dir;
                     },
                     "is writable by group or others"},
             Refusal{"a directory of the user's that anybody may write to",
                     [](Machine& m) {
                         std::string dir = m.ownDir();
                         ::chmod(dir.c_str(), 0777);
                         m.plantCa(dir);
                         return dir;
                     },
                     "is writable by group or others"},
             Refusal{"a CA planted while the directory was open, then closed",
                     [](Machine& m) {
                         std::string dir = m.ownDir();
                         ::chmod(dir.c_str(), 0777);
                         m.plantCa(dir);
                         ::chmod(dir.c_str(), 0700);
                         return dir;
                     },
                     "ca-key.pem belongs to another user"},
             Refusal{"a link planted in place of the CA key",
                     [](Machine& m) {
                         std::string dir = m.ownDir();
                         fs::copy_file(m.attackerCa + "/ca.pem", dir + "/ca.pem");
                         fs::create_symlink(m.attackerCa + "/ca-key.pem", dir + "/ca-key.pem");
                         return dir;
                     },
                     "ca-key.pem is a symbolic link"},
         }) {
        Machine machine;
        std::string dir = c.prepare(machine);
        EmulatorProcess emulator({{"--listen", "127.0.0.1:0", "--tls-dir", dir}, {}, {}});
        EXPECT_FALSE(emulator.listening()) << c.what;
        EXPECT_EQ(emulator.stop(), 1) << c.what;
        EXPECT_NE(emulator.log().find(c.says), std::string::npos)
            << c.what << ": " << emulator.log();
        EXPECT_FALSE(fs::exists(dir + "/server-key.pem")) << c.what;
        EXPECT_FALSE(fs::exists(dir + "/server.pem")) << c.what;
    }
}

// Without a home, the default would have been the working directory, where whoever can
// write could have put a CA.
TEST(TlsDir, HasNoDefaultWithoutAnAbsoluteHome) {
    ScratchDir work;
    std::string planted = work.path() + "/.orvex-emulator/tls";
    TlsFiles files;
    ASSERT_EQ(prepareTls(planted, "127.0.0.1", files), "");
    fs::remove(planted + "/server.pem");
    fs::remove(planted + "/server-key.pem");
    for (const std::optional<std::string>& home :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>(".")}) {
        std::string what = home ? "HOME=" + *home : "HOME unset";
        EmulatorProcess emulator({{"--listen", "127.0.0.1:0"}, {{"HOME", home}}, work.path()});
        EXPECT_FALSE(emulator.listening()) << what;
        EXPECT_EQ(emulator.stop(), 2) << what;
        EXPECT_NE(emulator.log().find("HOME is not set to an absolute path, so --tls-dir has no "
                                      "default: give one"),
                  std::string::npos)
            << what << ": " << emulator.log();
        EXPECT_FALSE(fs::exists(planted + "/server.pem")) << what;
    }
    // Plain HTTP needs no TLS directory, and a home is not asked for.
    EmulatorProcess http({{"--listen", "127.0.0.1:0", "--http"}, {{"HOME", std::nullopt}}, {}});
    EXPECT_TRUE(http.listening()) << http.log();
    EXPECT_EQ(http.stop(), 0);
}

// The key is written to a file made afresh and renamed into place: a link or file that the
// attacker left under any of the names involved never receives it.
TEST(TlsDir, WritesKeysOnlyToFilesOfItsOwn) {
    if (skipUnlessRoot()) {
        GTEST_SKIP() << "needs root, to act as the user nobody";
    }
    Machine machine;
    std::string loot = machine.shared + "/loot";
    asNobody("touch " + loot + " && chmod 0666 " + loot);
    std::string dir = machine.ownDir();
    ::chmod(dir.c_str(), 0777);
    for (const char* name : {"server-key.pem", "server-key.pem.tmp", "ca-key.pem.tmp"}) {
        asNobody("ln -s " + loot + " " + dir + "/" + name);
    }
    ::chmod(dir.c_str(), 0700);

    EmulatorProcess emulator({{"--listen", "127.0.0.1:0", "--tls-dir", dir}, {}, {}});
    EXPECT_TRUE(emulator.listening()) << emulator.log();
    EXPECT_EQ(emulator.stop(), 0);
    EXPECT_EQ(readFile(loot), "");
    for (const char* name : {"ca-key.pem", "server-key.pem"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((dir + "/" + name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(info.st_uid, ::geteuid()) << name;
    }
    EXPECT_EQ(emulator.caFile(), dir + "/ca.pem");
}

}  // namespace
}  // namespace orvex::emulator
