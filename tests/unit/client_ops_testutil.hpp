#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "client/client.hpp"
#include "support/client_test_env.hpp"
#include "support/scripted_server.hpp"

// Shared by the client_ops_*_test.cpp files: each operation run against a scripted
// service, checking the request exactly as it went out.
namespace orvex::client::opstest {

using testsupport::messageOf;
using testsupport::Reply;
using testsupport::ScriptedServer;

struct OpCase {
    std::string name;
    // Runs the operation and returns one member of its record ("" for none), so the
    // case also shows that the reply reached the record.
    std::function<Result<std::string>(Client&)> call;
    std::string method;
    std::string target;               // as sent: path and query, escaped
    bool sendsKey;                    // false for the operations that never send the key
    std::optional<std::string> body;  // exact bytes; nullopt for a request without a body
    Reply reply;
    std::string want;
};

// Every case once with a configured key and once without: the key header goes out only
// when there is a key and the operation sends it, a body only with its content type.
inline void runOpCases(std::span<const OpCase> cases) {
    for (const std::string key : {"key-1", ""}) {
        ScriptedServer server;
        for (const OpCase& c : cases) {
            server.on(c.method, c.target, c.reply);
        }
        Client client = New(server.url(), key);
        for (const OpCase& c : cases) {
            SCOPED_TRACE(c.name + (key.empty() ? " without a key" : " with a key"));
            const size_t before = server.requests().size();
            const Result<std::string> got = c.call(client);
            EXPECT_EQ(messageOf(got), "");
            EXPECT_EQ(got.value_or("<failed>"), c.want);
            const auto seen = server.requests();
            ASSERT_EQ(seen.size(), before + 1) << "one request per operation";
            const auto& r = seen.back();
            EXPECT_EQ(r.method, c.method);
            EXPECT_EQ(r.target, c.target);
            const bool keyed = c.sendsKey && !key.empty();
            EXPECT_EQ(r.header("X-API-Key"),
                      keyed ? std::optional<std::string>(key) : std::nullopt);
            EXPECT_EQ(r.body, c.body.value_or(""));
            EXPECT_EQ(r.header("Content-Type"),
                      c.body ? std::optional<std::string>("application/json") : std::nullopt);
        }
    }
}

// One member of an operation's record, or its error.
template <class R, class Member>
Result<std::string> pick(const Result<R>& r, Member member) {
    if (!r) {
        return std::unexpected(r.error());
    }
    return member(*r);
}

// The result of an operation without a record.
inline Result<std::string> done(const Result<>& r) {
    if (!r) {
        return std::unexpected(r.error());
    }
    return std::string();
}

}  // namespace orvex::client::opstest
