#include <sys/stat.h>

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "commands/ssh/ssh.hpp"
#include "config_testutil.hpp"
#include "support/command_bed.hpp"
#include "support/stub_service.hpp"

namespace orvex::commands {
namespace {

using config::testutil::ScopedEnv;
using config::testutil::TempDir;
using config::testutil::writeFile;
using Words = std::vector<std::string>;

TEST(LooksLikeVMID, ShapeOnly) {
    const struct {
        std::string token;
        bool want;
    } cases[] = {
        {"019bd895", true},
        {"abcd", true},
        {"ABCD", true},
        {"2222", true},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", true},
        {"----", true},
        {"abc", false},   // too short
        {"abcg", false},  // a letter beyond f
        {"12.4", false},
        {"ab cd", false},
        {"", false},
        {"abc\xc3\xa9", false},  // non-ASCII
        {"~/.ssh/mykey", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looksLikeVMID(c.token), c.want) << c.token;
    }
}

TEST(ExtractVMID, FirstQualifyingWordTheRestInOrder) {
    const struct {
        Words args;
        std::string vmID;
        Words rest;
    } cases[] = {
        {{"019bd895"}, "019bd895", {}},
        {{"019bd895", "-v"}, "019bd895", {"-v"}},
        {{"-i", "~/.ssh/mykey", "019bd895"}, "019bd895", {"-i", "~/.ssh/mykey"}},
        // An option's value of ID shape comes first and wins.
        {{"-p", "2222", "019bd895"}, "2222", {"-p", "019bd895"}},
        // A leading "-" never starts an ID, even with ID characters only.
        {{"-abcd", "", "abcd", "beef"}, "abcd", {"-abcd", "", "beef"}},
        {{"-v", "abc", "ghij"}, "", {"-v", "abc", "ghij"}},
        {{}, "", {}},
    };
    for (const auto& c : cases) {
        const SSHArgs got = extractVMID(c.args);
        EXPECT_EQ(got.vmID, c.vmID);
        EXPECT_EQ(got.passThrough, c.rest);
    }
}

TEST(HasIdentityFlag, OnlySeparateForms) {
    const struct {
        Words args;
        bool want;
    } cases[] = {
        {{"-v", "-i", "k"}, true},
        {{"-i"}, true},
        {{"-o", "IdentityFile=/k"}, true},
        {{"-o", "IdentityFile"}, true},
        {{"-o", "identityfile=/k"}, false},  // case-sensitive
        {{"-o"}, false},                     // nothing after -o
        {{"-ik"}, false},                    // glued forms are not recognised
        {{"-oIdentityFile=/k"}, false},
        {{"-o", "Port=22", "IdentityFile=/k"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hasIdentityFlag(c.args), c.want) << ::testing::PrintToString(c.args);
    }
}

TEST(BuildSSHArgs, PlainNameTargetThenWords) {
    EXPECT_EQ(buildSSHArgs("2001:db8::1", {"-i", "k", "-v"}),
              (Words{"ssh", "ubuntu@2001:db8::1", "-i", "k", "-v"}));
    EXPECT_EQ(buildSSHArgs("::1", {}), (Words{"ssh", "ubuntu@::1"}));
}

TEST(FindInPath, FirstExecutableRegularFile) {
    TempDir dir;
    for (const char* d : {"a", "b", "c", "d"}) {
        mkdir(dir.path(d).c_str(), 0755);
    }
    mkdir(dir.path("a/ssh").c_str(), 0755);       // a directory is skipped
    writeFile(dir.path("b/ssh"), "#!/bin/sh\n");  // not executable: skipped
    chmod(dir.path("b/ssh").c_str(), 0644);
    writeFile(dir.path("c/ssh"), "#!/bin/sh\n");
    chmod(dir.path("c/ssh").c_str(), 0755);
    writeFile(dir.path("d/ssh"), "#!/bin/sh\n");
    chmod(dir.path("d/ssh").c_str(), 0755);

    ScopedEnv path("PATH",
                   dir.path("a") + ":" + dir.path("b") + ":" + dir.path("c") + ":" + dir.path("d"));
    EXPECT_EQ(findInPath("ssh"), dir.path("c/ssh"));

    ScopedEnv none("PATH", dir.path("a") + ":" + dir.path("b"));
    EXPECT_EQ(findInPath("ssh"), "");
}

TEST(ExecSSH, NotFoundAnnouncesNothing) {
    TempDir dir;
    ScopedEnv path("PATH", dir.path());
    std::ostringstream out;
    std::ostringstream err;
    const auto r = execSSH("::1", {}, out, err);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "ssh not found in PATH: no executable file named ssh in its directories");
    EXPECT_EQ(err.str(), "");
}

// The identity for a project: the first key of the service's listing that is not revoked,
// is mapped in the configuration and whose mapped file still exists; none when the keys
// cannot be listed or nothing is mapped (then nothing is asked at all).
TEST(FindIdentityForProject, FirstLiveMappedKeyWhoseFileExists) {
    TempDir dir;
    writeFile(dir.path("revoked"), "");
    writeFile(dir.path("live"), "");
    writeFile(dir.path("later"), "");
    const std::map<std::string, std::string> mapped{
        {"SHA256:revoked", dir.path("revoked")},
        {"SHA256:gone", dir.path("gone")},
        {"SHA256:live", dir.path("live")},
        {"SHA256:later", dir.path("later")},
    };
    const std::string keys =
        R"({"keys":[{"fingerprint":"SHA256:revoked","revoked_at":"2026-01-01T00:00:00Z"},)"
        R"({"fingerprint":"SHA256:unmapped"},{"fingerprint":"SHA256:gone"},)"
        R"({"fingerprint":"SHA256:live"},{"fingerprint":"SHA256:later"}],"count":5})";
    const struct {
        std::string name;
        std::optional<std::map<std::string, std::string>> mapped;
        int status;  // of the listing; 0: not asked
        std::string want;
    } cases[] = {
        {"listed", mapped, 200, dir.path("live")},
        {"listing fails", mapped, 500, ""},
        {"nothing mapped", std::nullopt, 0, ""},
        {"empty mapping", std::map<std::string, std::string>{}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::StubService stub;
        if (c.status != 0) {
            stub.expect("GET", "/v1/projects/p-1/keys").reply(c.status, keys);
        }
        testsupport::CommandBed bed(stub);
        bed.config = {
            .ServerURL = testsupport::StubService::kURL, .APIKey = "key-1", .SSHKeys = c.mapped};
        EXPECT_EQ(findIdentityForProject(bed.services(), "p-1"), c.want);
    }
}

}  // namespace
}  // namespace orvex::commands
