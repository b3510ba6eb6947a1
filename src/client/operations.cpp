// The operations of client/operations.hpp, each defined as its row says.

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "client/call.hpp"
#include "client/client.hpp"
#include "client/json_body.hpp"
#include "client/json_decode.hpp"
#include "text/secrets.hpp"

namespace orvex::client {

namespace {

// "?a=1&b=2": the parameters that are sent, or nothing when none is.
std::string queryOf(std::initializer_list<QueryParam> query) {
    std::string out;
    for (const QueryParam& p : query) {
        std::string value;
        // Empty text and false leave the parameter out, but a number is sent even when it is 0:
        // limit 0 and offset 0 give ?limit=0&offset=0.
        if (const auto* s = std::get_if<std::string_view>(&p.value)) {
            if (s->empty()) {
                continue;
            }
            value = escapeSegment(*s);
        } else if (const auto* n = std::get_if<int64_t>(&p.value)) {
            value = std::to_string(*n);
        } else if (std::get<bool>(p.value)) {
            value = "true";
        } else {
            continue;
        }
        out += out.empty() ? '?' : '&';
        out.append(p.name);
        out += '=';
        out += value;
    }
    return out;
}

// The secrets are registered first, even when the path or the body then fails the call.
Result<Request> requestOf(const Call& call) {
    if (call.password) {
        text::addPassword(call.password->text, call.password->member);
    }
    if (call.secret) {
        text::addSecret(*call.secret);
    }
    auto path = formPath(call.path, call.segments);
    if (!path) {
        return fail(path.error());
    }
    Request request{.method = std::string(call.method),
                    .path = *path + queryOf(call.query),
                    .withKey = call.withKey};
    if (call.body) {
        // The body was encoded when the Call was built; a failure to encode it surfaces here,
        // before a request is sent.
        if (!*call.body) {
            return std::unexpected(call.body->error());
        }
        request.body = **call.body;
    }
    return request;
}

// out may come in prepared, as ListVMsStream does with its callbacks. The decoder writes into it
// by address, so it is returned only after doRequest has ended.
template <class R>
Result<R> call(Client& client, const Call& call, R out) {
    auto request = requestOf(call);
    if (!request) {
        return std::unexpected(std::move(request.error()));
    }
    if (auto sent = client.doRequest(*request, decodeInto(out)); !sent) {
        return std::unexpected(std::move(sent.error()));
    }
    return out;
}

template <class R>
Result<R> call(Client& client, const Call& call) {
    if constexpr (std::is_void_v<R>) {
        auto request = requestOf(call);
        if (!request) {
            return std::unexpected(std::move(request.error()));
        }
        return client.doRequestUnread(*request);
    } else {
        // Qualified because the parameter call hides the function template of that name; the
        // parameter client does not get in the way, as a name before :: is looked up among
        // namespaces and types only.
        return client::call<R>(client, call, R());
    }
}

}  // namespace

// Variadic because the preprocessor splits a row's braced Call at its commas; __VA_ARGS__ joins
// the pieces again. A row with a further argument after the Call, the prepared reply, picks the
// call() that takes out.
#define ORVEX_OPERATION(Reply, Name, Parameters, ...) \
    Result<Reply> Client::Name Parameters { return call<Reply>(*this, __VA_ARGS__); }
#include "client/operations.hpp"
#undef ORVEX_OPERATION

}  // namespace orvex::client
