/*
 * Checks how an HTTP reply turns into a client result, with each reply built by hand as an
 * http::Response and no network involved. Two table tests give bodies to parseError and compare
 * the fields of the APIError that comes back. Further tests give replies to handleResponse, which
 * takes the error path from status 400 up and hands lower ones to the caller's decoder. Reason
 * phrases and the escaping of path segments are checked by direct calls. The tests share no state,
 * so they may run in any order.
 */
#include <gtest/gtest.h>

#include "client/client.hpp"
#include "http/transport_reason_phrase.hpp"
#include "support/client_test_env.hpp"

namespace orvex::client {
namespace {

using testsupport::keepBody;
using testsupport::messageOf;
using testsupport::wholeBody;

// One reply and what must come of it: status and body go in, the rest is expected. With an empty
// code, text() leaves out the parenthesised part, so 401 reads "API error 401: ..." where 409
// reads "API error 409 (DUPLICATE_KEY): ...".
struct ErrorCase {
    int status;
    std::string body;
    std::string message;
    std::string code;
    std::string text;
};

// The message falls through three sources: a non-empty "error" string, then the body untrimmed,
// then, for an empty body, the reason phrase. Status 599 with no body runs out of all three, so
// the message is empty and text() ends right after the colon and space.
TEST(ClientTransportReply, ParseErrorTakesErrorThenBodyThenReasonPhrase) {
    // The code does not depend on where the message came from: {"error":"","code":"EMPTY"} shows
    // the whole body as its message and still keeps EMPTY. Null counts as absent for both members,
    // and members with other names may hold any type.
    const ErrorCase cases[] = {
        {409, R"({"error":"key SHA256:abc already registered","code":"DUPLICATE_KEY"})",
         "key SHA256:abc already registered", "DUPLICATE_KEY",
         "API error 409 (DUPLICATE_KEY): key SHA256:abc already registered"},
        {401, R"({"error":"invalid API key"})", "invalid API key", "",
         "API error 401: invalid API key"},
        {404, "", "Not Found", "", "API error 404: Not Found"},
        {418, "", "I'm a teapot", "", "API error 418: I'm a teapot"},
        {599, "", "", "", "API error 599: "},
        {500, "  upstream broke\n", "  upstream broke\n", "", "API error 500:   upstream broke\n"},
        {502, "<html><body>Bad Gateway</body></html>", "<html><body>Bad Gateway</body></html>", "",
         "API error 502: <html><body>Bad Gateway</body></html>"},
        // An object without "error" is shown as received, its code still kept.
        {422, R"({"code":"BAD_TIER"})", R"({"code":"BAD_TIER"})", "BAD_TIER",
         R"(API error 422 (BAD_TIER): {"code":"BAD_TIER"})"},
        {400, R"({"error":"","code":"EMPTY"})", R"({"error":"","code":"EMPTY"})", "EMPTY",
         R"(API error 400 (EMPTY): {"error":"","code":"EMPTY"})"},
        {400, R"({"error":null})", R"({"error":null})", "", R"(API error 400: {"error":null})"},
        {400, R"({"error":"boom","code":null,"other":7,"more":{"error":7}})", "boom", "",
         "API error 400: boom"},
        // A member of another type: the body is no error object, so neither member is read.
        {400, R"({"error":"boom","code":7})", R"({"error":"boom","code":7})", "",
         R"(API error 400: {"error":"boom","code":7})"},
        {400, R"({"error":123,"code":"X"})", R"({"error":123,"code":"X"})", "",
         R"(API error 400: {"error":123,"code":"X"})"},
        {400, R"({"error":{"text":"boom"},"code":"X"})", R"({"error":{"text":"boom"},"code":"X"})",
         "", R"(API error 400: {"error":{"text":"boom"},"code":"X"})"},
        {400, R"({"error":"boom","code":["X"]})", R"({"error":"boom","code":["X"]})", "",
         R"(API error 400: {"error":"boom","code":["X"]})"},
        {400, R"({"error":true})", R"({"error":true})", "", R"(API error 400: {"error":true})"},
        // Given twice, the last one counts, but one of the wrong type spoils the object.
        {400, R"({"error":"a","error":"b"})", "b", "", "API error 400: b"},
        {400, R"({"error":7,"error":"b"})", R"({"error":7,"error":"b"})", "",
         R"(API error 400: {"error":7,"error":"b"})"},
        {400, R"(["error"])", R"(["error"])", "", R"(API error 400: ["error"])"},
        // Not one JSON value: nothing is read from it.
        {400, R"({"error":"a"} {"error":"b"})", R"({"error":"a"} {"error":"b"})", "",
         R"(API error 400: {"error":"a"} {"error":"b"})"},
    };
    // The body labels a failure because many rows share status 400 and would otherwise look alike.
    for (const ErrorCase& c : cases) {
        APIError e = parseError(http::Response{c.status, c.body});
        EXPECT_EQ(e.StatusCode, c.status) << c.body;
        EXPECT_EQ(e.Message, c.message) << c.body;
        EXPECT_EQ(e.Code, c.code) << c.body;
        EXPECT_EQ(e.text(), c.text) << c.body;
    }
}

// Bodies at the edges of JSON. The error object is read strictly: one value whose strings
// are UTF-8 without unpaired surrogates, followed by nothing but white space (a NUL byte
// ends the text); any other body is no error object, and is shown as received.
TEST(ClientTransportReply, ParseErrorReadsOnlyAStrictJSONObject) {
    struct OddBody {
        // Names the row in failure output, since many of the bodies hold bytes that do not print.
        const char* what;
        // A std::string because some bodies hold a NUL byte. Those rows give their length, as in
        // 14 for the 13 characters of {"error":"e"} and the NUL; without it the text would end at
        // the first zero byte.
        std::string body;
        std::string message;  // "=" stands for the whole body
        std::string code;
    };
    // 100000 arrays inside one another, all closed again. A reader that called itself once per
    // level could run out of stack here.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A repeated member takes its last value, null included: "code":"A" followed by "code":null
    // leaves no code, while "error":"e" followed by null brings the body back as the message and
    // keeps code A. One strictness failure anywhere, even in a member that is not read, discards
    // both. Numbers count too: 1e999 does not fit a double and spoils the object, but -1e-999
    // merely rounds to zero.
    const OddBody cases[] = {
        {"escapes decoded", R"({"error":"a\"b\\c\/d\n\u00e9\ud83d\ude00","code":"C"})",
         "a\"b\\c/d\n\xC3\xA9\xF0\x9F\x98\x80", "C"},
        {"escaped NUL", R"({"error":"a\u0000b"})", std::string("a\0b", 3), ""},
        {"escaped key", R"({"\u0065rror":"esc","c\u006fde":"K"})", "esc", "K"},
        {"key case counts", R"({"Error":"x","CODE":"Y"})", "=", ""},
        {"empty object", "{}", "=", ""},
        {"code given twice", R"({"code":"A","error":"e","code":"B"})", "e", "B"},
        {"code then null", R"({"error":"e","code":"A","code":null})", "e", ""},
        {"error then null", R"({"error":"e","code":"A","error":null})", "=", "A"},
        {"members deeper down", R"({"x":{"error":7,"code":[]},"y":[{"error":null}],"error":"e"})",
         "e", ""},
        {"wrong type deeper in code", R"({"error":"e","code":[{"code":"x"}]})", "=", ""},
        {"top-level string", R"("error")", "=", ""},
        {"top-level null", "null", "=", ""},
        // UTF-8 and surrogates.
        {"raw UTF-8", "{\"error\":\"\xC3\xA9\xF0\x9F\x98\x80\"}", "\xC3\xA9\xF0\x9F\x98\x80", ""},
        {"byte that starts nothing", "{\"error\":\"bad \xFF byte\",\"code\":\"X\"}", "=", ""},
        {"cut sequence", "{\"error\":\"e\",\"other\":\"\xC3(\"}", "=", ""},
        {"overlong", "{\"error\":\"\xC0\xAF\"}", "=", ""},
        {"UTF-8 surrogate", "{\"error\":\"\xED\xA0\x80\"}", "=", ""},
        {"above U+10FFFF", "{\"error\":\"\xF4\x90\x80\x80\"}", "=", ""},
        {"bad byte in a key", "{\"\xFF\":1,\"error\":\"e\"}", "=", ""},
        {"lone high surrogate", R"({"error":"\ud800"})", "=", ""},
        {"high then other escape", R"({"error":"\ud800\u0041"})", "=", ""},
        {"lone low surrogate", R"({"error":"\udc00x"})", "=", ""},
        {"lone surrogate elsewhere", R"({"error":"e","x":["\udbff"]})", "=", ""},
        {"escaped backslash before u", R"({"error":"\\ud800"})", "\\ud800", ""},
        {"replacement character itself",
         R"({"error":"\ufffd \uFFFD )"
         "\xEF\xBF\xBD\"}",
         "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD", ""},
        // What may come before and after the object.
        {"white space around", " \t\r\n{\"error\":\"e\"} \t\r\n", "e", ""},
        {"byte order mark", "\xEF\xBB\xBF{\"error\":\"e\"}", "e", ""},
        {"mark after space", " \xEF\xBB\xBF{\"error\":\"e\"}", "=", ""},
        {"text after", R"({"error":"e"}x)", "=", ""},
        {"brace after", R"({"error":"e"}})", "=", ""},
        {"second object", R"({"error":"a"}{"error":"b"})", "=", ""},
        {"NUL after", std::string("{\"error\":\"e\"}\0", 14), "e", ""},
        {"NUL and text after", std::string("{\"error\":\"e\"}\0junk", 18), "e", ""},
        {"NUL inside", std::string("{\"error\":\0\"e\"}", 14), "=", ""},
        {"NUL before", std::string("\0{\"error\":\"e\"}", 14), "=", ""},
        {"comment", R"({"error":"e"/*c*/})", "=", ""},
        {"unfinished", R"({"error":"e")", "=", ""},
        {"raw tab in string", "{\"error\":\"a\tb\"}", "=", ""},
        {"form feed between", "{\"error\":\"e\"}\f", "=", ""},
        // Nesting and numbers.
        {"deep nesting", "{\"error\":\"deep\",\"x\":" + deep + "}", "deep", ""},
        {"deep and unclosed", "{\"error\":\"e\",\"x\":" + std::string(100000, '['), "=", ""},
        {"integer beyond 64 bits", R"({"error":"e","n":123456789012345678901234567890})", "e", ""},
        {"number beyond double", R"({"error":"e","n":1e999})", "=", ""},
        {"negative beyond double", R"({"error":"e","n":-1e999})", "=", ""},
        {"number below double", R"({"error":"e","n":-1e-999})", "e", ""},
        {"NaN", R"({"error":"e","n":NaN})", "=", ""},
        {"leading zero", R"({"error":"e","n":01})", "=", ""},
    };
    for (const OddBody& c : cases) {
        // No body in the table is empty, so the reason phrase of 400 plays no part and the only
        // fallback is the body.
        const APIError e = parseError(http::Response{400, c.body});
        // Both sides compare as std::string, so bytes after a NUL count as well: for "NUL inside"
        // all 14 bytes must come back.
        EXPECT_EQ(e.Message, c.message == "=" ? c.body : c.message) << c.what;
        EXPECT_EQ(e.Code, c.code) << c.what;
    }
}

TEST(ClientTransportReply, ReasonPhrases) {
    EXPECT_EQ(http::reasonPhrase(400), "Bad Request");
    EXPECT_EQ(http::reasonPhrase(401), "Unauthorized");
    EXPECT_EQ(http::reasonPhrase(404), "Not Found");
    EXPECT_EQ(http::reasonPhrase(418), "I'm a teapot");
    EXPECT_EQ(http::reasonPhrase(429), "Too Many Requests");
    EXPECT_EQ(http::reasonPhrase(500), "Internal Server Error");
    EXPECT_EQ(http::reasonPhrase(511), "Network Authentication Required");
    // A number without a phrase gives an empty string, whether it lies in a gap between known
    // statuses, as 420 does, or outside their range, as 999 and 0 do.
    EXPECT_EQ(http::reasonPhrase(420), "");
    EXPECT_EQ(http::reasonPhrase(999), "");
    EXPECT_EQ(http::reasonPhrase(0), "");
}

TEST(ClientTransportReply, StatusFromFourHundredIsAnAPIErrorAndTheDecoderIsNotCalled) {
    bool called = false;
    // This decoder accepts whatever it is given, so if it were called the result would be a
    // success and the flag would show it.
    http::BodyDecoder decoder = wholeBody([&called](std::string_view) -> Result<> {
        called = true;
        return {};
    });
    auto r = handleResponse(http::Response{400, R"({"error":"bad","code":"X"})"}, decoder);
    ASSERT_FALSE(r);
    // api() is null for an error that did not come from the service, so this has to be an ASSERT:
    // the next lines dereference the pointer.
    ASSERT_NE(r.error().api(), nullptr);
    EXPECT_EQ(r.error().api()->StatusCode, 400);
    EXPECT_EQ(r.error().api()->Code, "X");
    EXPECT_EQ(r.error().message(), "API error 400 (X): bad");
    EXPECT_FALSE(called);
}

TEST(ClientTransportReply, StatusBelowFourHundredGoesToTheDecoder) {
    std::string body;
    // 399 is the last status on the decoder's side; the test above covers 400, the first on the
    // other side.
    EXPECT_TRUE(handleResponse(http::Response{399, "{\"a\":1}"}, keepBody(body)));
    EXPECT_EQ(body, "{\"a\":1}");
    // An empty decoder means that no body is wanted, so the empty reply succeeds. With a decoder
    // that wants JSON the same 204 fails, as the next test shows.
    EXPECT_TRUE(handleResponse(http::Response{204, ""}, http::BodyDecoder{}));
}

TEST(ClientTransportReply, DecodeFailureIsWrappedAndIsNoAPIError) {
    std::string body;
    // 204 gets no special treatment although it never carries a body: once a decoder is given, the
    // empty text is decoded and fails as input that ended too early.
    for (int status : {200, 204}) {
        auto r = handleResponse(http::Response{status, ""}, keepBody(body));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "decode response: unexpected end of JSON input");
        // Callers can tell by the null pointer that the service reported no error and that only
        // reading its reply failed.
        EXPECT_EQ(r.error().api(), nullptr);
    }
}

TEST(ClientTransportReply, EscapeSegmentKeepsUnreservedAndEncodesEveryOtherByte) {
    // Escaping works on bytes, not characters: "é" is the two bytes C3 A9 and becomes %C3%A9. A
    // space becomes %20 rather than "+", and "%" itself becomes %25, so a segment must be escaped
    // only once. The byte FF must give exactly two hex digits, which a sign-extended char would
    // not.
    const std::pair<std::string, std::string> cases[] = {
        {"vm-1_a.b~C9", "vm-1_a.b~C9"},
        {"", ""},
        {"a/b", "a%2Fb"},
        {"..", ".."},
        {"a b+c", "a%20b%2Bc"},
        {"?#%&=", "%3F%23%25%26%3D"},
        {"é", "%C3%A9"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(escapeSegment(in), out) << in;
    }
}

}  // namespace
}  // namespace orvex::client
