/*
 * Builds a short-lived set of TLS certificates in a temporary directory: a self-signed CA and two
 * server identities signed by it. The constructor creates the CA first, because its key signs the
 * others, then writes everything as PEM files, with the CA certificate both as a single file and
 * in a hashed directory. The CA's key stays in memory. The destructor removes the directory, so
 * the files last only as long as the object.
 */
#include "test_pki.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace orvex::testsupport {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// Owns a key and its certificate. The initializers supply the deleters, without which a unique_ptr
// with a function pointer deleter cannot be default constructed.
struct Identity {
    KeyPtr key{nullptr, EVP_PKEY_free};
    CertPtr cert{nullptr, X509_free};
};

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) {
        ADD_FAILURE() << "bad certificate extension " << value;
        return;
    }
    // X509_add_ext stores a copy, so ext is still owned here and has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for subject CN with the given subjectAltName, signed by issuer (or
// self-signed as a CA when issuer is null).
Identity makeIdentity(const char* cn, const char* altNames, const Identity* issuer, long serial) {
    Identity id;
    id.key.reset(EVP_EC_gen("P-256"));
    id.cert.reset(X509_new());
    X509* cert = id.cert.get();
    // The stored version counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, id.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                               -1, -1, 0);
    // A CA is its own signer, so its subject name must be set before it is copied as the issuer
    // name.
    X509* signer = issuer != nullptr ? issuer->cert.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    // "hash" is computed from the public key, which must already be set. The authority identifier
    // is taken from the signer's subject identifier, so for the CA, its own signer, this order
    // matters.
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    if (issuer == nullptr) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        // altNames is read only in this branch, so the CA can pass null.
        addExtension(cert, signer, NID_subject_alt_name, altNames);
    }
    EVP_PKEY* signingKey = issuer != nullptr ? issuer->key.get() : id.key.get();
    // The signature covers all the fields and extensions, so it comes last; a later change would
    // invalidate it.
    if (X509_sign(cert, signingKey, EVP_sha256()) == 0) {
        ADD_FAILURE() << "cannot sign the certificate for " << cn;
    }
    return id;
}

void writeCert(const std::string& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "w");
    // On failure ASSERT_NE returns from this function alone, and the caller goes on.
    ASSERT_NE(f, nullptr) << path;
    PEM_write_X509(f, cert);
    std::fclose(f);
}

void writeKey(const std::string& path, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    // With no cipher given, the key is written unencrypted and loads without a passphrase.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
}

TlsFiles writeIdentity(const std::string& dir, const std::string& name, const Identity& id) {
    TlsFiles files{dir + "/" + name + ".pem", dir + "/" + name + ".key"};
    writeCert(files.certFile, id.cert.get());
    writeKey(files.keyFile, id.key.get());
    return files;
}

// The name OpenSSL looks a CA up by in a hashed directory.
std::string hashedName(X509* cert) {
    char name[32];
    // Eight hex digits of the hash, then .0 for the first certificate with that hash.
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
    return name;
}

}  // namespace

TestPki::TestPki() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvex-pki-XXXXXX").string();
    // mkdtemp fills in the X's in place. root_ is set only once it succeeds, so after a failure
    // the destructor has nothing to remove.
    if (mkdtemp(tmpl.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    root_ = tmpl;
    Identity ca = makeIdentity("orvex test CA", nullptr, nullptr, 1);
    Identity server = makeIdentity("127.0.0.1", "IP:127.0.0.1,DNS:localhost", &ca, 2);
    Identity other = makeIdentity("other.example", "DNS:other.example", &ca, 3);
    caFile_ = root_ + "/ca.pem";
    writeCert(caFile_, ca.cert.get());
    caDir_ = root_ + "/hashed";
    std::filesystem::create_directory(caDir_);
    writeCert(caDir_ + "/" + hashedName(ca.cert.get()), ca.cert.get());
    server_ = writeIdentity(root_, "server", server);
    other_ = writeIdentity(root_, "other", other);
}

TestPki::~TestPki() {
    if (!root_.empty()) {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
}

}  // namespace orvex::testsupport
