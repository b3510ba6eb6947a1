/*
 * Tests the cryptographic helpers on their own, without a running emulator: Base64, SHA-256,
 * password hashing, secret comparison and random identifiers. Published vectors fix the encodings
 * and digests where they exist, so agreement with other implementations is tested and not just a
 * round trip. Random values are checked by their form and by not repeating.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "crypto.hpp"

namespace orvex::emulator {
namespace {

TEST(Base64, EncodesWithAndWithoutPadding) {
    struct Case {
        std::string bytes;
        std::string padded;
        std::string unpadded;
    };
    // RFC 4648's test vectors, which cover every length of the last group.
    for (const Case& c :
         {Case{"", "", ""}, Case{"f", "Zg==", "Zg"}, Case{"fo", "Zm8=", "Zm8"},
          Case{"foo", "Zm9v", "Zm9v"}, Case{"foob", "Zm9vYg==", "Zm9vYg"},
          Case{"fooba", "Zm9vYmE=", "Zm9vYmE"}, Case{"foobar", "Zm9vYmFy", "Zm9vYmFy"},
          Case{std::string("\xff\xfe\x00\x01", 4), "//4AAQ==", "//4AAQ"}}) {
        EXPECT_EQ(base64Encode(c.bytes, true), c.padded) << c.padded;
        EXPECT_EQ(base64Encode(c.bytes, false), c.unpadded) << c.padded;
    }
}

TEST(Base64, DecodesPaddedTextToTheExactBytes) {
    for (const std::string& bytes :
         {std::string("f"), std::string("fo"), std::string("foo"), std::string("foobar"),
          std::string("\x00\x00\x00", 3), std::string("\x00\xff", 2)}) {
        auto decoded = base64Decode(base64Encode(bytes, true));
        ASSERT_TRUE(decoded.has_value()) << base64Encode(bytes, true);
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64, RefusesTextThatIsNotBase64) {
    // Beyond wrong lengths, foreign characters and misplaced padding, this refuses Zh== and Zm9=,
    // whose last digit has leftover bits that are not zero. Accepting them would give several
    // spellings for the same bytes, as Zg== already stands for f. Empty text is refused too,
    // although encoding nothing gives an empty text.
    for (const char* text : {"", "Zg", "Zm9", "Zm9v!", "Zm 9", "Zm9v\n", "====", "A===", "Zg=a",
                             "Z===", "=Zg=", "AB=C", "Zh==", "Zm9=", "Zg==Zg=="}) {
        EXPECT_FALSE(base64Decode(text).has_value()) << '"' << text << '"';
    }
}

TEST(Sha256, MatchesTheKnownDigests) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256("abc").size(), 32u);
}

TEST(PasswordHash, KeepsSaltAndHashButNeverThePassword) {
    PasswordHash h = hashPassword("correct horse");
    EXPECT_EQ(h.iterations, 100000);
    EXPECT_EQ(h.saltHex.size(), 32u);  // 16 random bytes
    EXPECT_EQ(h.hashHex.size(), 64u);  // SHA-256 output
    EXPECT_EQ(h.hashHex.find("correct"), std::string::npos);
    EXPECT_TRUE(checkPassword(h, "correct horse"));
    // Near misses: nothing at all, one character short, a trailing space and a different case.
    for (const char* wrong : {"", "correct hors", "correct horse ", "Correct horse"}) {
        EXPECT_FALSE(checkPassword(h, wrong)) << wrong;
    }
}

TEST(PasswordHash, SaltsEveryHashAfresh) {
    PasswordHash a = hashPassword("same password");
    PasswordHash b = hashPassword("same password");
    // With a fresh salt, equal passwords give different records, so stored hashes do not show who
    // shares a password.
    EXPECT_NE(a.saltHex, b.saltHex);
    EXPECT_NE(a.hashHex, b.hashHex);
}

TEST(PasswordHash, IsPbkdf2HmacSha256) {
    // The published PBKDF2-HMAC-SHA256 vector for "password", salt "salt", one round.
    PasswordHash known{"73616c74",
                       "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b", 1};
    EXPECT_TRUE(checkPassword(known, "password"));
    EXPECT_FALSE(checkPassword(known, "passwore"));
}

TEST(PasswordHash, RefusesARecordWithoutSaltOrRounds) {
    PasswordHash good = hashPassword("correct horse");
    // Each copy breaks one field of a record that would otherwise match, so the refusal can come
    // only from that field.
    PasswordHash noRounds = good;
    noRounds.iterations = 0;
    PasswordHash noSalt = good;
    noSalt.saltHex.clear();
    EXPECT_FALSE(checkPassword(noRounds, "correct horse"));
    EXPECT_FALSE(checkPassword(noSalt, "correct horse"));
    EXPECT_FALSE(checkPassword(PasswordHash{}, ""));
}

TEST(SameSecret, ComparesWholeTexts) {
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_TRUE(sameSecret("", ""));
    EXPECT_FALSE(sameSecret("abc", "abd"));
    // A shared beginning is not enough, whichever of the two texts is longer.
    EXPECT_FALSE(sameSecret("abc", "abcd"));
    EXPECT_FALSE(sameSecret("abcd", "abc"));
}

TEST(Identifiers, UuidsAreVersion4AndCodesSixDigits) {
    // The 4 that opens the third group is the UUID version, and the 8, 9, a or b that opens the
    // fourth is its variant.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::regex code("[0-9]{6}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = newUUID();
        EXPECT_TRUE(std::regex_match(id, uuid)) << id;
        seen.insert(id);
        std::string c = newCode();
        EXPECT_TRUE(std::regex_match(c, code)) << c;
    }
    // Only the UUIDs are required to be distinct; six-digit codes may repeat by chance.
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace orvex::emulator
