#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/error.hpp"
#include "client/client.hpp"
#include "config_testutil.hpp"
#include "http/message.hpp"

// Shared by the http_transport_*_test.cpp files.
namespace orvex::testsupport {

using config::testutil::ScopedEnv;

// Tests that talk to local servers: no proxy from the environment may take the
// requests, and trust settings come from the test alone.
class LocalClientTest : public ::testing::Test {
private:
    ScopedEnv noProxy_{"no_proxy", "*"};
    ScopedEnv noProxyUpper_{"NO_PROXY", "*"};
    ScopedEnv certFile_{"SSL_CERT_FILE", std::nullopt};
    ScopedEnv certDir_{"SSL_CERT_DIR", std::nullopt};
};

// A decoder that collects the whole body and hands it to `decode` at its end.
inline http::BodyDecoder wholeBody(std::function<Result<>(std::string_view body)> decode) {
    auto body = std::make_shared<std::string>();
    return http::BodyDecoder{
        .feed = [body](std::string_view piece) -> Result<> {
            body->append(piece);
            return {};
        },
        .finish = [body, decode = std::move(decode)] { return decode(*body); },
    };
}

// Stands in for the JSON decoders: keeps the body it is given and, like them, fails
// on an empty one.
inline http::BodyDecoder keepBody(std::string& out) {
    return wholeBody([&out](std::string_view body) -> Result<> {
        if (body.empty()) {
            return fail("unexpected end of JSON input");
        }
        out = std::string(body);
        return {};
    });
}

// The message of a failed result, "" on success.
template <class T>
std::string messageOf(const Result<T>& r) {
    return r ? std::string() : r.error().message();
}

}  // namespace orvex::testsupport
