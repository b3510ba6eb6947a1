#include "text/secrets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "output_filter_testutil.hpp"
#include "term/output_filter.hpp"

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

}  // namespace
}  // namespace orvex::text
