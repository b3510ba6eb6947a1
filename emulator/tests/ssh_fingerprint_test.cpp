#include <gtest/gtest.h>

#include "crypto.hpp"
#include "ssh_fingerprint.hpp"

namespace orvex::emulator {
namespace {

// Keys made once with ssh-keygen; the fingerprints are what `ssh-keygen -l -f` printed for them.
constexpr const char* kEd25519 =
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIHcf8s6WEU2/QzrxsU8Y6PAElwp9Oz1Itd2VfcZJI4Yq fixture-ed25519";
constexpr const char* kEd25519Fingerprint = "SHA256:DkVmztfcVi7HSS8Pj0iDZQk+8UWD7laky/+E0MQCz2E";

constexpr const char* kRsa =
    "ssh-rsa "
    "AAAAB3NzaC1yc2EAAAADAQABAAABAQCuFM6eF9ExGwrSRsxHFEpR2/DPL1R0n0KCVYlEDixjGiewtRjEIVkFvmT6GKZ2ts//ImKAYLAMJToW"
    "BYHaDlFxcApTC/pzk6ZPpHzZTrZCRKfmTHnMqLqkg5n8uRa4aQPcyuWpBKtiLs/DKvPBcAUgfgZpDUH+UuUUbZ/Rn58ua9j/t1lq0PYxcTnZ"
    "y0DBm2sTeAn5jVTgCOfAkT1h+yaRNjIRq9zAUpRuuc91G9LXr5Vf9YLCfEMVHeEKTvrBCZzI3mWVJlcxRLEfYysqyQmAK+wMzxSKjZsZ9hXk"
    "EoiUtXBUUrjOz4LRn0nlLHu9yCSFgciWb+ObEudSc0NEZmK5 fixture-rsa";
constexpr const char* kRsaFingerprint = "SHA256:a/ikz0GaMJ9IIfONec7Oel6prVcI2Rpv5fPM9ntDQ+0";

constexpr const char* kEcdsa =
    "ecdsa-sha2-nistp256 "
    "AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBImGqWEXZG0DzpVdM6RuO6yRFtkwsHr3dyMO4IaX3cKRXCkpMAKfZU/"
    "sHlP6XHNcPDTCMvLKIumJHFvzVy/6ExY= fixture-ecdsa";
constexpr const char* kEcdsaFingerprint = "SHA256:hkGqMXKhFt6GbeVIpWqDjq0W7Pi9D+EkUVeTKrySiLU";

TEST(SshFingerprint, EqualsWhatSshKeygenPrints) {
    struct Case {
        std::string line;
        const char* fingerprint;
    };
    for (const Case& c : {Case{kEd25519, kEd25519Fingerprint}, Case{kRsa, kRsaFingerprint},
                          Case{kEcdsa, kEcdsaFingerprint}}) {
        auto fingerprint = sshFingerprint(c.line);
        ASSERT_TRUE(fingerprint.has_value()) << fingerprint.error();
        EXPECT_EQ(*fingerprint, c.fingerprint);
    }
}

TEST(SshFingerprint, IgnoresTheCommentAndSurroundingWhiteSpace) {
    std::string bare(kEd25519);
    bare = bare.substr(0, bare.rfind(' '));
    for (const std::string& line :
         {bare, bare + "\n", "  " + bare + " \r\n", bare + " another comment here"}) {
        auto fingerprint = sshFingerprint(line);
        ASSERT_TRUE(fingerprint.has_value()) << line;
        EXPECT_EQ(*fingerprint, kEd25519Fingerprint);
    }
}

TEST(SshFingerprint, RefusesLinesThatAreNotPublicKeys) {
    std::string ed(kEd25519);
    std::string data = ed.substr(12, ed.rfind(' ') - 12);
    struct Case {
        std::string line;
        const char* reason;
    };
    for (const Case& c : {
             Case{"", "must be an OpenSSH public key line"},
             Case{"-----BEGIN OPENSSH PRIVATE KEY-----", "must be an OpenSSH public key line"},
             Case{"ssh-dss " + data, "must be an OpenSSH public key line"},
             Case{data, "must be an OpenSSH public key line"},
             Case{"ssh-ed25519", "no valid base64 key data"},
             Case{"ssh-ed25519 not*base64", "no valid base64 key data"},
             Case{"ssh-ed25519 " + data.substr(0, data.size() - 1), "no valid base64 key data"},
             Case{"ssh-ed25519 AAA=", "no valid base64 key data"},
             // The blob of an ed25519 key under another type's name, and blobs whose length lies.
             Case{"ssh-rsa " + data, "does not match its type ssh-rsa"},
             Case{
                 "ssh-ed25519 " + base64Encode(std::string("\x00\x00\x00\x0bssh-ed2551", 15), true),
                 "does not match its type"},
             Case{"ssh-ed25519 " +
                      base64Encode(std::string("\xff\xff\xff\xffssh-ed25519", 15), true),
                  "does not match its type"},
         }) {
        auto fingerprint = sshFingerprint(c.line);
        ASSERT_FALSE(fingerprint.has_value()) << c.line;
        EXPECT_NE(fingerprint.error().find(c.reason), std::string::npos)
            << c.line << ": " << fingerprint.error();
    }
}

}  // namespace
}  // namespace orvex::emulator
