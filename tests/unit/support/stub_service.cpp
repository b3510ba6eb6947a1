/*
 * Answers a command's requests from a list of expectations, without a network. expect() adds an
 * entry, which has to be there before its request arrives; send() logs the request and uses up one
 * call of the first entry that fits; verify() then compares the calls made with those expected.
 */
#include "support/stub_service.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace orvex::testsupport {

namespace {

std::string describe(const std::string& method, const std::string& target,
                     const std::optional<std::string>& body) {
    std::string text = method + " " + target;
    if (body) {
        text += " with body " + *body;
    }
    return text;
}

}  // namespace

StubService::~StubService() {
    // A test that has called verify() itself does not get the same failures twice.
    if (!verified_) {
        verify();
    }
}

StubService::Expected& StubService::expect(std::string method, std::string target) {
    return expected_.emplace_back(
        Expected{.method = std::move(method), .target = std::move(target)});
}

void StubService::verify() {
    verified_ = true;
    for (const Expected& e : expected_) {
        if (e.made != e.times) {
            ADD_FAILURE() << "expected " << describe(e.method, e.target, e.body) << " " << e.times
                          << " time(s), made " << e.made;
        }
    }
}

Result<http::Response> StubService::send(const http::Transfer& transfer) {
    const std::string_view url = transfer.url;
    const std::string target = url.starts_with(kURL)
                                   ? std::string(url.substr(std::string_view(kURL).size()))
                                   : transfer.url;
    seen_.push_back(Seen{transfer.method, target, transfer.body, transfer.apiKey});
    for (Expected& e : expected_) {
        // A used-up entry no longer matches, so equal expectations answer in the order they were
        // added, which lets a repeated request get different replies.
        if (e.made < e.times && e.method == transfer.method && url.starts_with(kURL) &&
            e.target == target && (!e.body || e.body == transfer.body)) {
            ++e.made;
            return http::Response{.status = e.status, .body = e.replyBody};
        }
    }
    ADD_FAILURE() << "unexpected request "
                  << describe(transfer.method, transfer.url, transfer.body);
    return fail("unexpected request " + transfer.method + " " + transfer.url);
}

}  // namespace orvex::testsupport
