#include <sys/stat.h>

#include <gtest/gtest.h>

#include "commands/swarm/swarm.hpp"
#include "config_testutil.hpp"

namespace orvex::commands {
namespace {

using config::testutil::TempDir;
using config::testutil::writeFile;

TEST(LoadSSHKeyFile, ReturnsEveryByteUnchanged) {
    TempDir dir;
    const std::string contents[] = {
        "",
        "-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----\n",
        "no trailing newline",
        std::string("\r\n\t \0\xff\xfe tail\n\n", 13),
        std::string(100000, 'k'),
        std::string(size_t{1} << 20, 'k'),  // the most a key file may hold
    };
    for (const std::string& content : contents) {
        writeFile(dir.path("key"), content);
        const Result<std::string> got = loadSSHKeyFile(dir.path("key"));
        ASSERT_TRUE(got.has_value()) << got.error().message();
        EXPECT_EQ(*got, content);
    }
}

TEST(LoadSSHKeyFile, ErrorsNameThePathNeverTheContent) {
    TempDir dir;
    writeFile(dir.path("secret"), "SECRET-KEY-BYTES");
    writeFile(dir.path("large"), "SECRET" + std::string(size_t{1} << 20, 'k'));
    ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);  // nothing writes to it
    const std::string missing = dir.path("missing");
    const std::string tilde = "~/id_swarm_does_not_exist";
    const struct {
        std::string path;
        std::string want;
    } cases[] = {
        {missing, "read " + missing + ": open " + missing + ": no such file or directory"},
        {tilde, "read " + tilde + ": open " + tilde + ": no such file or directory"},
        {dir.path(), "read " + dir.path() + ": " + dir.path() + " is not a regular file"},
        {dir.path("fifo"),
         "read " + dir.path("fifo") + ": " + dir.path("fifo") + " is not a regular file"},
        {"/dev/zero", "read /dev/zero: /dev/zero is not a regular file"},
        {dir.path("large"),
         "read " + dir.path("large") + ": " + dir.path("large") + " is larger than 1 MiB"},
        {dir.path("secret/x"),
         "read " + dir.path("secret/x") + ": open " + dir.path("secret/x") + ": not a directory"},
    };
    for (const auto& c : cases) {
        const Result<std::string> got = loadSSHKeyFile(c.path);
        ASSERT_FALSE(got.has_value()) << c.path;
        EXPECT_EQ(got.error().message(), c.want);
        EXPECT_EQ(got.error().message().find("SECRET"), std::string::npos);
    }
}

}  // namespace
}  // namespace orvex::commands
