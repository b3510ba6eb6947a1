/*
 * Checks how a config file's text becomes a Config, and which message comes back when it cannot.
 * loadText and loadError write the text to config.yaml in a temporary directory and pass it to
 * LoadFrom, one expecting success and the other failure. Tests of Load and DefaultPath set HOME
 * instead, since the path is built from it.
 */
#include <gtest/gtest.h>

#include "config/config.hpp"
#include "config_testutil.hpp"

namespace orvex::config {
namespace {

using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::writeFile;

Config loadText(const TempDir& dir, const std::string& text) {
    writeFile(dir.path("config.yaml"), text);
    auto cfg = LoadFrom(dir.path("config.yaml"));
    EXPECT_TRUE(cfg.has_value()) << (cfg ? "" : cfg.error().message());
    return cfg.value_or(Config{});
}

// A load that succeeds gives an empty string, which fails a check on how the message starts but
// would pass a check that something is absent from it.
std::string loadError(const TempDir& dir, const std::string& text) {
    writeFile(dir.path("config.yaml"), text);
    auto cfg = LoadFrom(dir.path("config.yaml"));
    EXPECT_FALSE(cfg.has_value()) << text;
    return cfg ? "" : cfg.error().message();
}

TEST(ConfigLoad, MissingFileGivesDefaultsAndCreatesNothing) {
    TempDir home;
    ScopedEnv env("HOME", home.path());
    auto cfg = Load();
    ASSERT_TRUE(cfg.has_value());
    EXPECT_EQ(*cfg, defaultConfig());
    EXPECT_EQ(cfg->ServerURL, defaultServerURL());
    EXPECT_FALSE(cfg->SSHKeys.has_value());
    EXPECT_TRUE(home.list().empty());
}

TEST(ConfigLoad, DefaultServerURLIsSchemeAndHostOnly) {
    const std::string& url = defaultServerURL();
    ASSERT_TRUE(url.starts_with("https://"));
    // The scheme takes up indexes 0 to 7, so the search begins with the host, and even a trailing
    // slash would be found.
    EXPECT_EQ(url.find('/', 8), std::string::npos);
}

TEST(ConfigLoad, DefaultPathFollowsHome) {
    // A slash at the end of HOME is not doubled. An empty or unset HOME gives an empty path, not
    // one relative to the current directory.
    const struct {
        std::optional<std::string> home;
        std::string want;
    } cases[] = {
        {"/home/u", "/home/u/.orvex/config.yaml"},
        {"/home/u/", "/home/u/.orvex/config.yaml"},
        {"/", "/.orvex/config.yaml"},
        {"", ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        ScopedEnv env("HOME", c.home);
        EXPECT_EQ(DefaultPath(), c.want) << c.home.value_or("(unset)");
    }
}

TEST(ConfigLoad, UnknownHomeGivesDefaults) {
    for (const auto& home : {std::optional<std::string>(""), std::optional<std::string>()}) {
        ScopedEnv env("HOME", home);
        // Without a path there is nothing to read, and that is treated like a missing file, not as
        // an error.
        auto cfg = Load();
        ASSERT_TRUE(cfg.has_value());
        EXPECT_EQ(*cfg, defaultConfig());
    }
}

TEST(ConfigLoad, LoadReadsTheFileUnderHome) {
    TempDir home;
    ScopedEnv env("HOME", home.path());
    std::filesystem::create_directory(home.path(".orvex"));
    writeFile(home.path(".orvex/config.yaml"), "api_key: k1\n");
    auto cfg = Load();
    ASSERT_TRUE(cfg.has_value());
    EXPECT_EQ(cfg->APIKey, "k1");
    EXPECT_EQ(cfg->ServerURL, defaultServerURL());
}

TEST(ConfigLoad, KeysInTheFileReplaceDefaults) {
    TempDir dir;
    // A key in the file replaces its default even when its value is empty or null, so "server_url:
    // ~" gives an empty URL, while a file without the key keeps the default. Scalars stay as
    // written, 0x1F as those four characters. For ssh_keys, {} gives a map with no entries but a
    // bare key leaves it unset; a null inside the map becomes an empty text.
    const struct {
        std::string text;
        Config want;
    } cases[] = {
        {"api_key: abc\n", {.ServerURL = defaultServerURL(), .APIKey = "abc"}},
        {"server_url: \"\"\n", {}},
        {"server_url:\n", {}},
        {"server_url: ~\napi_key: null\n", {}},
        {"server_url: 'null'\n", {.ServerURL = "null"}},
        {"api_key: 123\nssh_identity: true\n",
         {.ServerURL = defaultServerURL(), .APIKey = "123", .SSHIdentity = "true"}},
        {"api_key: 0x1F\n", {.ServerURL = defaultServerURL(), .APIKey = "0x1F"}},
        {"server_url: http://h\nother: [1, 2]\nnested: {a: b}\n", {.ServerURL = "http://h"}},
        {"", defaultConfig()},
        {"# nothing here\n\n# at all\n", defaultConfig()},
        {"---\n...\n", defaultConfig()},
        {"ssh_keys:\n    SHA256:b: /k/b\n    \"SHA256:a\": /k/a\n",
         {.ServerURL = defaultServerURL(),
          .SSHKeys =
              std::map<std::string, std::string>{{"SHA256:a", "/k/a"}, {"SHA256:b", "/k/b"}}}},
        {"ssh_keys: {}\n",
         {.ServerURL = defaultServerURL(), .SSHKeys = std::map<std::string, std::string>{}}},
        {"ssh_keys:\n", defaultConfig()},
        {"ssh_keys:\n  fp:\n",
         {.ServerURL = defaultServerURL(),
          .SSHKeys = std::map<std::string, std::string>{{"fp", ""}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadText(dir, c.text), c.want) << c.text;
    }
}

TEST(ConfigLoad, WrongShapesAreParseErrorsWithALine) {
    TempDir dir;
    // Syntax errors give a line and column, wrong shapes just the line where the value starts,
    // which for ssh_identity is the one below its key. In the second text the colon after c is at
    // column 4.
    const struct {
        std::string text;
        std::string want;
    } cases[] = {
        {"server_url: [a\n", "parse config: line 2, column 1: "},
        {"a: b\n  c: d\n", "parse config: line 2, column 4: illegal map value"},
        {"api_key: \"\\q\"\n", "parse config: line 1, column "},
        {"server_url: [a, b]\n", "parse config: line 1: server_url: expected a text, not a list"},
        {"\napi_key: {a: b}\n", "parse config: line 2: api_key: expected a text, not a mapping"},
        {"ssh_identity:\n  - x\n", "parse config: line 2: ssh_identity: "},
        {"ssh_keys: [a]\n", "parse config: line 1: ssh_keys: expected a mapping"},
        {"ssh_keys: text\n", "parse config: line 1: ssh_keys: expected a mapping"},
        {"ssh_keys:\n  fp: [a]\n", "parse config: line 2: ssh_keys entry: "},
        {"ssh_keys:\n  [a]: x\n", "parse config: line 2: ssh_keys fingerprint: "},
        {"just text\n", "parse config: line 1: expected a mapping of settings"},
        {"- a\n- b\n", "parse config: line 1: expected a mapping of settings"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(loadError(dir, c.text).starts_with(c.want))
            << c.text << "\ngot: " << loadError(dir, c.text);
    }
}

TEST(ConfigLoad, DeepNestingIsAnErrorNotACrash) {
    TempDir dir;
    // A parser that calls itself for each bracket could run out of stack at this depth, so it has
    // to give up before that.
    EXPECT_TRUE(loadError(dir, "a: " + std::string(100000, '[')).starts_with("parse config: "));
}

TEST(ConfigLoad, ParseErrorsNeverShowTheAPIKey) {
    TempDir dir;
    // The key stands ahead of the error, inside a value of the wrong shape and as a mapping key:
    // places that a message might quote.
    for (const std::string text : {
             "api_key: SECRETKEY123\nserver_url: [\n",
             "api_key: [SECRETKEY123]\n",
             "api_key: SECRETKEY123\n  x: y\n",
             "api_key: {SECRETKEY123: x}\n",
         }) {
        const std::string msg = loadError(dir, text);
        EXPECT_TRUE(msg.starts_with("parse config: ")) << msg;
        EXPECT_EQ(msg.find("SECRETKEY123"), std::string::npos) << msg;
    }
}

TEST(ConfigLoad, UnreadableFilesAreReadErrors) {
    TempDir dir;
    std::filesystem::create_directory(dir.path("d"));
    writeFile(dir.path("f"), "");
    // A directory can be opened for reading, so the failure comes at the read; a path that runs
    // through a regular file already fails at open.
    EXPECT_EQ(LoadFrom(dir.path("d")).error().message(),
              "read config: read " + dir.path("d") + ": is a directory");
    EXPECT_EQ(LoadFrom(dir.path("f/config.yaml")).error().message(),
              "read config: open " + dir.path("f/config.yaml") + ": not a directory");
}

TEST(ConfigLoad, FileWithoutReadPermissionIsAReadError) {
    // Root passes the permission check, so the load would succeed and there would be no error to
    // look at.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads any file";
    }
    TempDir dir;
    writeFile(dir.path("config.yaml"), "api_key: k\n");
    chmod(dir.path("config.yaml").c_str(), 0200);
    EXPECT_EQ(LoadFrom(dir.path("config.yaml")).error().message(),
              "read config: open " + dir.path("config.yaml") + ": permission denied");
}

}  // namespace
}  // namespace orvex::config
