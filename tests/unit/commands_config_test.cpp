/*
 * Runs the config show, get and set functions on a command bed and compares their output and error
 * text. The set tests share a fixture that points HOME at a temporary directory, so "~/" and the
 * save path both lead there. A successful set updates the record passed in, saves it to the config
 * file and prints one line.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "commands/config.hpp"
#include "config/config.hpp"
#include "config_testutil.hpp"
#include "support/command_bed.hpp"

namespace orvex::commands {
namespace {

using config::Config;
using config::testutil::readFile;
using config::testutil::ScopedEnv;
using config::testutil::TempDir;
using config::testutil::writeFile;

// Returns what config show prints for cfg. The check inside is an EXPECT because gtest's fatal
// ASSERT macros need a function that returns void.
std::string show(const Config& cfg) {
    testsupport::CommandBed bed;
    bed.config = cfg;
    EXPECT_TRUE(executeConfigShow(bed.services()).has_value());
    return bed.out.str();
}

TEST(ConfigShow, Defaults) {
    EXPECT_EQ(show(config::defaultConfig()),
              "Server URL:   " + config::defaultServerURL() +
                  "\n"
                  "API Key:      (not set)\n"
                  "SSH Identity: (not set - using system default)\n");
}

TEST(ConfigShow, EverythingSet) {
    // SSHKeys is filled although no line for it is expected: the exact comparison would fail if
    // its path were printed.
    const Config cfg{
        .ServerURL = "https://h",
        .APIKey = "ak_live_0123456789abcdefghijklmnopqrstuv",
        .SSHIdentity = "/home/u/.ssh/id",
        .SSHKeys = std::map<std::string, std::string>{{"SHA256:x", "/secret/path"}},
    };
    EXPECT_EQ(show(cfg),
              "Server URL:   https://h\n"
              "API Key:      ak_l...stuv\n"
              "SSH Identity: /home/u/.ssh/id\n");
}

TEST(ConfigShow, MaskHidesShortKeysEntirely) {
    // Up to eight characters the mask is eight stars whatever the length, so "a" and "abcdefgh"
    // look alike. From nine on, the first and last four are shown: "abcdefghi" hides just the "e".
    const struct {
        std::string key, want;
    } cases[] = {
        {"a", "********"},
        {"abcdefgh", "********"},
        {"        ", "********"},
        {"abcdefghi", "abcd...fghi"},
        {std::string(40, 'k') + "END!", "kkkk...END!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskAPIKey(c.key), c.want) << c.key;
        const std::string shown = show({.APIKey = c.key});
        EXPECT_NE(shown.find("API Key:      " + c.want + "\n"), std::string::npos) << shown;
    }
}

TEST(ConfigGet, KnownKeys) {
    const Config set{.ServerURL = "https://override", .SSHIdentity = "/k/id"};
    // An unset SSH identity is spelled out as "(not set)", while an empty server URL prints as a
    // blank line.
    const struct {
        Config cfg;
        std::string key, want;
    } cases[] = {
        {set, "server_url", "https://override\n"},
        {set, "ssh.identity", "/k/id\n"},
        {{}, "ssh.identity", "(not set)\n"},
        {{}, "server_url", "\n"},
    };
    for (const auto& c : cases) {
        testsupport::CommandBed bed;
        bed.config = c.cfg;
        ASSERT_TRUE(executeConfigGet(bed.services(), c.key).has_value()) << c.key;
        EXPECT_EQ(bed.out.str(), c.want);
    }
}

TEST(ConfigGet, OtherKeysAreUnknown) {
    // Names must match exactly: ssh_identity is the spelling in the file, ssh.identity the one
    // this command takes. api_key is refused even though a key is configured, and the error does
    // not contain its value.
    for (const std::string key : {"ssh_identity", "api_key", "SSH.identity", "server_url ", ""}) {
        testsupport::CommandBed bed;
        bed.config = {.APIKey = "SECRETKEY123"};
        auto got = executeConfigGet(bed.services(), key);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().message(), "unknown config key: " + key);
        EXPECT_EQ(bed.out.str(), "");
    }
}

class ConfigSet : public ::testing::Test {
protected:
    // The order of the members matters: env and savePath are initialised from home, and out refers
    // to bed, so each is declared after what it uses.
    TempDir home;
    ScopedEnv env{"HOME", home.path()};
    std::string savePath = home.path(".orvex/config.yaml");
    testsupport::CommandBed bed;
    std::ostringstream& out = bed.out;

    // Copies savePath into the bed on each call, so a test can redirect the save by changing
    // savePath first. The command works on the caller's cfg, which the tests inspect afterwards.
    Result<> set(Config& cfg, const std::string& key, const std::string& value) {
        bed.configFile = savePath;
        return executeConfigSet(bed.services(cfg), key, value);
    }
};

TEST_F(ConfigSet, ExpandsHomeStoresAndSavesTheWholeRecord) {
    std::filesystem::create_directory(home.path(".ssh"));
    writeFile(home.path(".ssh/id_ed25519"), "key");
    // As after --server: the override is in cfg and goes into the file with it.
    Config cfg{.ServerURL = "https://override", .APIKey = "k"};

    ASSERT_TRUE(set(cfg, "ssh.identity", "~/.ssh/id_ed25519").has_value());

    const std::string want = home.path(".ssh/id_ed25519");
    EXPECT_EQ(out.str(), "Set ssh.identity = " + want + "\n");
    EXPECT_EQ(cfg.SSHIdentity, want);
    // Reading the file back shows that the other fields were saved along with the identity, and
    // that the missing .orvex directory was created on the way.
    EXPECT_EQ(config::LoadFrom(savePath).value(),
              (Config{.ServerURL = "https://override", .APIKey = "k", .SSHIdentity = want}));
}

TEST_F(ConfigSet, AnyEntryPassesTheExistenceCheck) {
    std::filesystem::create_directory(home.path("dir"));
    writeFile(home.path("file"), "");
    std::filesystem::create_symlink("file", home.path("link"));
    for (const std::string& path :
         {home.path("dir"), home.path("file"), home.path("link"), std::string("/dev/null")}) {
        Config cfg;
        EXPECT_TRUE(set(cfg, "ssh.identity", path).has_value()) << path;
        // The path is stored as given: for the link, its own path and not that of its target.
        EXPECT_EQ(config::LoadFrom(savePath).value().SSHIdentity, path);
    }
}

TEST_F(ConfigSet, MissingFileFailsAndLeavesTheConfigAlone) {
    std::filesystem::create_symlink("nowhere", home.path("dangling"));
    const struct {
        // Only a leading "~/" is expanded: "~" and "~root/..." are looked up and reported
        // literally. The dangling link counts as missing because the check follows links to their
        // target.
        std::string value, shown;
    } cases[] = {
        {"~/.ssh/missing", home.path(".ssh/missing")},
        {home.path("dangling"), home.path("dangling")},
        {"~", "~"},
        {"~root/x-orvex-missing", "~root/x-orvex-missing"},
        {"relative-orvex-missing", "relative-orvex-missing"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Config cfg{.SSHIdentity = "/old"};
        auto got = set(cfg, "ssh.identity", c.value);
        ASSERT_FALSE(got.has_value()) << c.value;
        EXPECT_EQ(got.error().message(), "SSH key file not found: " + c.shown);
        EXPECT_EQ(cfg.SSHIdentity, "/old");
    }
    EXPECT_FALSE(std::filesystem::exists(home.path(".orvex")));
    EXPECT_EQ(out.str(), "");
}

TEST_F(ConfigSet, WithoutHomeTheValueStaysAsTyped) {
    ScopedEnv noHome("HOME", std::nullopt);
    Config cfg;
    auto got = set(cfg, "ssh.identity", "~/x");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message(), "SSH key file not found: ~/x");
}

TEST_F(ConfigSet, OnlySSHIdentityCanBeSet) {
    for (const std::string key : {"server_url", "api_key", "ssh_identity", "SSH.IDENTITY"}) {
        Config cfg;
        // /dev/null would pass the existence check, so the key name is the only reason left to
        // fail.
        auto got = set(cfg, key, "/dev/null");
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().message(),
                  "unknown config key: " + key + "\nAvailable keys: ssh.identity");
    }
    EXPECT_FALSE(std::filesystem::exists(home.path(".orvex")));
}

TEST_F(ConfigSet, SaveFailureIsWrappedAndKeepsTheKeySecret) {
    writeFile(home.path("file"), "");
    // With a regular file as its parent, the config file cannot be written, and the failure comes
    // after the identity has passed its own check.
    savePath = home.path("file/config.yaml");
    Config cfg{.APIKey = "SECRETKEY123"};
    auto got = set(cfg, "ssh.identity", "/dev/null");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message(),
              "save config: create config dir: mkdir " + home.path("file") + ": not a directory");
    EXPECT_EQ(out.str(), "");
}

TEST(ConfigHasAPIKey, OnlyWhiteSpaceIsNoKey) {
    // White space around a key does not count against it: one other character is enough, even the
    // lone byte \xff.
    const struct {
        std::string key;
        bool want;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"\t\t", false},
        {" \t\r\n\v\f", false},
        {"\xc2\xa0\xe3\x80\x80", false},
        {"  key  ", true},
        {"\tk", true},
        {"k", true},
        {"\xff", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((Config{.APIKey = c.key}.HasAPIKey()), c.want) << ::testing::PrintToString(c.key);
    }
}

}  // namespace
}  // namespace orvex::commands
