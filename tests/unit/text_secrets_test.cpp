#include "text/secrets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "term/output_filter.hpp"
#include "term_output_filter_testutil.hpp"

// Secrets stay registered for the whole process, so every test uses secrets of its own.
namespace orvex::text {
namespace {

bool isForm(std::string_view text) {
    const auto& forms = secretForms();
    return std::find(forms.begin(), forms.end(), text) != forms.end();
}

TEST(Secrets, FormsOfAKey) {
    addSecret("  key<one>&two\t\n");
    EXPECT_TRUE(isForm("key<one>&two"));
    EXPECT_TRUE(isForm("key\\u003cone\\u003e\\u0026two"));
    EXPECT_FALSE(isForm("  key<one>&two\t\n"));
}

TEST(Secrets, ShortOrEmptySecretsAreNotMasked) {
    const size_t before = secretForms().size();
    addSecret("");
    addSecret("   ");
    addSecret("1234567");
    addSecret(" \n1234567\n  ");
    EXPECT_EQ(secretForms().size(), before);
    EXPECT_EQ(term::throughFilter("1234567 is a number", 64), "1234567 is a number");
}

TEST(Secrets, FormsOfAPrivateKeyFile) {
    const std::string key =
        "-----BEGIN OPENSSH PRIVATE KEY-----\r\n"
        "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAE\r\n"
        "Zm9vYmFy/+9=\r\n"
        "AAA=\r\n"
        "-----END OPENSSH PRIVATE KEY-----\r\n";
    addSecret(key);
    EXPECT_TRUE(isForm(key.substr(0, key.size() - 2)));
    EXPECT_TRUE(
        isForm("-----BEGIN OPENSSH PRIVATE KEY-----\\r\\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAE\\r\\n"
               "Zm9vYmFy/+9=\\r\\nAAA=\\r\\n-----END OPENSSH PRIVATE KEY-----"));
    EXPECT_TRUE(isForm("b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAE"));
    EXPECT_TRUE(isForm("Zm9vYmFy/+9="));
    EXPECT_FALSE(isForm("AAA="));  // too short to tell from ordinary text
    EXPECT_FALSE(isForm("-----BEGIN OPENSSH PRIVATE KEY-----"));
    EXPECT_EQ(term::throughFilter(
                  "got -----BEGIN OPENSSH PRIVATE KEY----- then Zm9vYmFy/+9= and AAA=", 7),
              "got -----BEGIN OPENSSH PRIVATE KEY----- then ******** and AAA=");
}

// A secret written in two pieces is found whole wherever the cut falls, also when the
// text around it fills the filter's buffer.
TEST(Secrets, MaskedAcrossPiecesAndTheBufferEnd) {
    const std::string secret = "ovx_split_0123456789abcdef";
    addSecret(secret);
    const std::string text = "a " + secret + " b\n";
    for (size_t piece = 1; piece <= text.size(); ++piece) {
        EXPECT_EQ(term::throughFilter(text, piece), "a ******** b\n") << "pieces of " << piece;
    }
    for (size_t end : {size_t{40000}, size_t{64 * 1024}}) {
        for (size_t filler = end - 40; filler <= end + 2; ++filler) {
            const std::string longText =
                std::string(filler, 'x') + secret + "\x1b" + std::string(end, 'y');
            for (size_t piece : {size_t{4096}, size_t{40000}, longText.size()}) {
                EXPECT_EQ(term::throughFilter(longText, piece),
                          std::string(filler, 'x') + "********\\x1b" + std::string(end, 'y'))
                    << filler << " " << piece;
            }
        }
    }
}

// A secret longer than the filter's buffer (a large file given as a key) makes the buffer
// grow rather than let the secret through in pieces.
TEST(Secrets, ASecretLargerThanTheBufferIsMaskedWhole) {
    std::string secret;
    for (size_t i = 0; secret.size() < 200 * 1024; ++i) {
        secret += std::to_string(i * 7919) + "+";
    }
    addSecret(secret);
    for (size_t piece : {size_t{4096}, size_t{300 * 1024}}) {
        EXPECT_EQ(term::throughFilter("begin " + secret + " end\n", piece), "begin ******** end\n")
            << piece;
    }
}

TEST(Secrets, RepeatedOrTouchingSecretsAndControlsAround) {
    const std::string secret = "ovx_twice_abcdefghij";
    addSecret(secret);
    EXPECT_EQ(term::throughFilter(secret + secret + " " + secret + "\x07" + secret.substr(1), 5),
              "******** ********\\x07" + secret.substr(1));
}

// A --json document keeps its control characters but not the user's secrets, also when
// it arrives in pieces larger than the filter's buffer.
TEST(Secrets, MaskedInVerbatimDocumentsToo) {
    const std::string secret = "ovx_json_abcdefghij";
    addSecret(secret);
    const std::string filler(100000, 'x');
    const std::string document = "{\"s\": \"\x7f" + secret + "\"}" + filler + secret + "\n";
    for (size_t piece : {size_t{3}, size_t{4096}, document.size()}) {
        std::ostringstream target;
        term::OutputFilter filter(*target.rdbuf());
        std::ostream out(&filter);
        {
            const term::VerbatimOutput verbatim(out);
            for (size_t i = 0; i < document.size(); i += piece) {
                out << std::string_view(document).substr(i, piece);
            }
        }
        out.flush();
        EXPECT_EQ(target.str(), "{\"s\": \"\x7f********\"}" + filler + "********\n") << piece;
    }
}

// A private key whose lines hold the characters escapers change: '/', '+', '='.
constexpr std::string_view kKeyLines[] = {
    "Kmuwa6JIetc3/cp5zvaDLoGHPMkAA17ulW0RJcvAO+s7sQpv//69xeBonXEI9FSKf7Edpv",
    "PwXgUnvdEWH8/tBXQpjbpXZnwmL6oJeN3RPBPHMjWs+M3kqMHzw+WU/boSH495j9NjM1fs",
    "SghrPytkEd5WpeYl+ya+unoMQCM=",
};

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
        out.replace(at, from.size(), to);
    }
    return out;
}

void addTheKey() {
    addSecret(std::string("-----BEGIN OPENSSH PRIVATE KEY-----\n") + std::string(kKeyLines[0]) +
              "\n" + std::string(kKeyLines[1]) + "\n" + std::string(kKeyLines[2]) +
              "\n-----END OPENSSH PRIVATE KEY-----\n");
}

// An echo may escape the key once more, or twice, as JSON, as HTML or as the program's
// own escapes: each line is found through them.
TEST(Secrets, FoundThroughTheEscapesOfAnEcho) {
    addTheKey();
    const std::string l0(kKeyLines[0]), l1(kKeyLines[1]), l2(kKeyLines[2]);
    const struct {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"JSON \\/", "k=\"" + replaced(l0, "/", "\\/") + "\"", "k=\"********\""},
        {"JSON \\u escapes in either case", replaced(replaced(l1, "/", "\\u002f"), "+", "\\u002B"),
         "********"},
        {"hex entities", replaced(replaced(l1, "/", "&#x2F;"), "+", "&#x2b;") + ".", "********."},
        {"decimal entities", replaced(replaced(l0, "/", "&#47;"), "+", "&#43;"), "********"},
        {"named entities", replaced(replaced(l2, "+", "&plus;"), "=", "&equals;"), "********"},
        {"\\x escapes", replaced(l0, "/", "\\x2f"), "********"},
        {"escaped twice", replaced(l0, "/", "\\\\u002f") + " " + replaced(l1, "+", "&amp;#43;"),
         "******** ********"},
        {"a surrogate pair around it", "\\ud83d\\ude00" + replaced(l2, "+", "\\u002b"),
         "\\ud83d\\ude00********"},
        {"the whole key, its line ends escaped",
         "-----BEGIN OPENSSH PRIVATE KEY-----\\x0a" + l0 + "\\x0a" + replaced(l1, "/", "\\/") +
             "&#10;" + l2 + "\\n-----END OPENSSH PRIVATE KEY-----\\n",
         "********\\n"},
        {"an escape cut short stays", "\\u002" + l2.substr(0, 14) + "&#4" + l2.substr(14),
         "\\u002" + l2.substr(0, 14) + "&#4" + l2.substr(14)},
        {"escapes and no secret pass unchanged", "a \\/ b &amp; c \\u0041 &#x41; \\x41 &bogus; \\q",
         "a \\/ b &amp; c \\u0041 &#x41; \\x41 &bogus; \\q"},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t{1}, size_t{7}, c.in.size()}) {
            EXPECT_EQ(term::throughFilter(c.in, piece), c.want)
                << c.name << ", pieces of " << piece;
        }
    }
}

// The filter holds back as much as an escaped echo can take, so one that straddles the
// end of its buffer is still found whole.
TEST(Secrets, AnEscapedEchoAcrossTheBufferEndIsMaskedWhole) {
    addTheKey();
    const std::string echo =
        replaced("-----BEGIN OPENSSH PRIVATE KEY-----\\n" + std::string(kKeyLines[0]) + "\\n" +
                     std::string(kKeyLines[1]) + "\\n" + std::string(kKeyLines[2]) +
                     "\\n-----END OPENSSH PRIVATE KEY-----",
                 "/", "&#x00002F;");
    for (size_t filler = 64 * 1024 - echo.size() - 8; filler <= 64 * 1024 + 8; ++filler) {
        const std::string text = std::string(filler, '.') + echo + "\n";
        for (size_t piece : {size_t{4096}, text.size()}) {
            const std::string out = term::throughFilter(text, piece);
            EXPECT_EQ(out.substr(std::min(filler, out.size())), "********\n")
                << filler << " " << piece;
        }
    }
}

// Any run of kShortestRun bytes of the key is masked, also across its lines, so an echo
// that wraps the key at other columns or cuts it short shows none of it; a shorter piece
// and ordinary words and IDs stay.
TEST(Secrets, RunsOfAKeyAreMaskedAndOrdinaryTextIsNot) {
    addTheKey();
    const std::string l0(kKeyLines[0]), l1(kKeyLines[1]);
    const std::string joined = l0 + l1;
    const struct {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"wrapped at 64", joined.substr(0, 64) + "\n" + joined.substr(64, 64) + "\n",
         "********\n********\n"},
        {"cut short", "key: " + l1.substr(10, kShortestRun) + "...", "key: ********..."},
        {"escaped and cut short", replaced(l1.substr(5, 30), "/", "\\/"), "********"},
        {"one byte too short", "key: " + l1.substr(10, kShortestRun - 1) + "...",
         "key: " + l1.substr(10, kShortestRun - 1) + "..."},
        {"ordinary words and IDs", "vm-3f2a9c1e-8b7d-4e6f-a5c4-b3d2e1f0a9b8 internationalization",
         "vm-3f2a9c1e-8b7d-4e6f-a5c4-b3d2e1f0a9b8 internationalization"},
        {"a long run of one letter", std::string(40, 'A'), std::string(40, 'A')},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t{1}, size_t{9}, c.in.size()}) {
            EXPECT_EQ(term::throughFilter(c.in, piece), c.want)
                << c.name << ", pieces of " << piece;
        }
    }
}

// A password is masked like a key; one shorter than kShortestSecret only as the value of
// its member in an echo of the body, never as a word of its own.
TEST(Secrets, APasswordAndAShortOneWhereItIsTheBodysMember) {
    addPassword("pw-s3cret/long", "password");
    addPassword("h&7", "new_password");
    addPassword("   ", "password");
    const struct {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"a long one anywhere", "got pw-s3cret\\/long", "got ********"},
        {"a short one as its member",
         "{\"new_password\":\"h\\u00267\"} and {\"new_password\":\"h&7\"}",
         "{\"new_password\":\"********\"} and {\"new_password\":\"********\"}"},
        {"a short one as another member or a word", "{\"password\":\"h&7\"} h&7",
         "{\"password\":\"h&7\"} h&7"},
        {"a blank one nowhere", "{\"password\":\"   \"}", "{\"password\":\"   \"}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(term::throughFilter(c.in, 3), c.want) << c.name;
    }
}

}  // namespace
}  // namespace orvex::text
