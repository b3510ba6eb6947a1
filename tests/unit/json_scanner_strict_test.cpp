/*
 * Runs the same texts through the JSON scanner in strict and lenient mode and compares what comes
 * out. scan() feeds the pieces in order, calls finish() if all went well, and returns the status,
 * the problem text and the strings that the Strings handler collected. scanStrictInPieces()
 * repeats a strict scan with the text cut in different ways and requires the same problem each
 * time. One test holds texts that only the lenient mode accepts, the other texts that both modes
 * must read alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/scanner.hpp"

namespace orvex::json {
namespace {

// Keeps the strings; every other event is let through.
class Strings final : public JsonEvents {
public:
    // The decoded strings in order, each closed by "|", so that neighbours stay apart and an empty
    // string still leaves a mark.
    std::string seen;

    // True tells the scanner to go on; false would stop the scan.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool integer(int64_t) override { return true; }
    bool bigInteger(uint64_t) override { return true; }
    bool number(double, std::string_view) override { return true; }
    bool string(std::string_view s) override {
        seen += std::string(s) + "|";
        return true;
    }
    // Keys are checked by the scanner but not kept, so they do not show in seen.
    bool key(std::string_view) override { return true; }
    bool beginObject() override { return true; }
    bool endObject() override { return true; }
    bool beginArray() override { return true; }
    bool endArray() override { return true; }
};

// Holds its own copies of the texts, because the scanner and the handler are gone once scan()
// returns.
struct Outcome {
    JsonScanner::Status status;
    std::string problem;
    std::string seen;
};

// Scans the text handed over in the given pieces.
Outcome scan(const std::vector<std::string_view>& pieces, JsonScanner::Strictness strictness) {
    // The scanner reports to this object, so it is declared first and destroyed last.
    Strings events;
    JsonScanner scanner(events, {}, strictness);
    JsonScanner::Status status = JsonScanner::Status::Ok;
    // Feeding ends at the first status other than Ok, and finish() is then skipped, so the first
    // failure is the one returned.
    for (size_t i = 0; i < pieces.size() && status == JsonScanner::Status::Ok; ++i) {
        status = scanner.feed(pieces[i]);
    }
    if (status == JsonScanner::Status::Ok) {
        // Tells the scanner that no more text comes. Without this the end of a top-level number,
        // or of a text cut short, could not be known, as another piece might follow.
        status = scanner.finish();
    }
    return {status, scanner.problem(), events.seen};
}

// The text whole, a byte at a time, and cut in two at every position: a strict scan
// comes to the same end wherever a piece ends.
Outcome scanStrictInPieces(std::string_view text) {
    const Outcome whole = scan({text}, JsonScanner::Strictness::Strict);
    std::vector<std::string_view> bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        bytes.push_back(text.substr(i, 1));
    }
    const Outcome single = scan(bytes, JsonScanner::Strictness::Strict);
    // The problem text names the byte offset, so comparing it also shows an offset that was
    // counted from the start of a piece instead of the whole text.
    EXPECT_EQ(single.problem, whole.problem) << text << " a byte at a time";
    // Cuts run from 1 to size - 1, so neither piece is empty.
    for (size_t cut = 1; cut < text.size(); ++cut) {
        const Outcome two =
            scan({text.substr(0, cut), text.substr(cut)}, JsonScanner::Strictness::Strict);
        EXPECT_EQ(two.problem, whole.problem) << text << " cut at " << cut;
    }
    return whole;
}

// What a lenient scan repairs or passes over, a strict one refuses, naming the offset of
// the sequence or escape at fault.
TEST(JsonScannerStrict, RefusesWhatALenientScanRepairs) {
    // Offsets count from zero and include the quotes: in "ab\xC3(" the quote is 0, a and b are 1
    // and 2, and the bad byte is 3. For a surrogate the offset is that of its backslash, and the
    // message gives the digits in lower case. Of two high surrogates in a row the first is at
    // fault, even if the second has its partner.
    const struct {
        std::string_view text;
        std::string_view problem;
    } cases[] = {
        {"\"a\xFF"
         "b\"",
         "invalid JSON at byte offset 2: invalid UTF-8 in string literal"},
        {"\"ab\xC3(\"", "invalid JSON at byte offset 3: invalid UTF-8 in string literal"},
        {"\"\xF0\x9F\x98\"", "invalid JSON at byte offset 1: invalid UTF-8 in string literal"},
        {"{\"\xED\xA0\x80\":1}", "invalid JSON at byte offset 2: invalid UTF-8 in string literal"},
        {R"("\ud800")",
         "invalid JSON at byte offset 1: unpaired surrogate \\ud800 in string literal"},
        {R"("x\uD800\n")",
         "invalid JSON at byte offset 2: unpaired surrogate \\ud800 in string literal"},
        {R"("\ud800\u0041")",
         "invalid JSON at byte offset 1: unpaired surrogate \\ud800 in string literal"},
        {R"("\ud800\ud800\udc00")",
         "invalid JSON at byte offset 1: unpaired surrogate \\ud800 in string literal"},
        {R"("ab\udc00")",
         "invalid JSON at byte offset 3: unpaired surrogate \\udc00 in string literal"},
        {R"(["\ud83d\ude00", "\uDBFF"])",
         "invalid JSON at byte offset 18: unpaired surrogate \\udbff in string literal"},
        {R"({"a":1} x)",
         "invalid JSON at byte offset 8: invalid character 'x' after top-level value"},
        {"1 2", "invalid JSON at byte offset 2: invalid character '2' after top-level value"},
        {"true}", "invalid JSON at byte offset 4: invalid character '}' after top-level value"},
        {std::string_view("{}\0", 3),
         "invalid JSON at byte offset 2: invalid character '\\x00' after top-level value"},
    };
    for (const auto& c : cases) {
        const Outcome strict = scanStrictInPieces(c.text);
        EXPECT_EQ(strict.status, JsonScanner::Status::Invalid) << c.text;
        EXPECT_EQ(strict.problem, c.problem) << c.text;
        // The lenient scan must accept the same text, which shows that strictness alone causes the
        // refusal.
        const Outcome lenient = scan({c.text}, JsonScanner::Strictness::Lenient);
        EXPECT_EQ(lenient.status, JsonScanner::Status::Ok) << c.text << ": " << lenient.problem;
    }
}

// Valid text reads the same either way; white space may follow the value.
TEST(JsonScannerStrict, TakesExactJSON) {
    // The first text starts with a byte order mark, which is skipped, and its surrogate pair
    // decodes to the four bytes F0 9F 98 80. In the second, the key is an escaped backslash
    // followed by plain letters, so there is no surrogate in it, and a U+FFFD that is written out
    // is an ordinary character. The last holds no string, so seen stays empty.
    const struct {
        std::string_view text;
        std::string_view seen;
    } cases[] = {
        {"\xEF\xBB\xBF[\"caf\xC3\xA9\", \"\\ud83d\\ude00\\u00e9\"] \t\r\n",
         "caf\xC3\xA9|\xF0\x9F\x98\x80\xC3\xA9|"},
        {R"({"\\ud800":"\ufffd"})", "\xEF\xBF\xBD|"},
        {"7 ", ""},
    };
    for (const auto& c : cases) {
        const Outcome strict = scanStrictInPieces(c.text);
        EXPECT_EQ(strict.status, JsonScanner::Status::Ok) << c.text << ": " << strict.problem;
        EXPECT_EQ(strict.seen, c.seen) << c.text;
        EXPECT_EQ(scan({c.text}, JsonScanner::Strictness::Lenient).seen, c.seen) << c.text;
    }
}

}  // namespace
}  // namespace orvex::json
