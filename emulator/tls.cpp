/*
 * Keeps a local certificate authority in a directory, issues a server certificate from it, and
 * turns that certificate into an OpenSSL server context. prepareTls has to succeed first, because
 * it fills in the PEM text that serverContext loads; the context is built from that text and not
 * from the files. Keys and certificates travel as PEM strings between OpenSSL and OwnDir, which
 * does the file access. Failures come back as text, with an empty string meaning success, and
 * OpenSSL objects are held by owning pointers so that early returns release them.
 */
#include "tls.hpp"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <functional>
#include <memory>

#include "own_dir.hpp"

namespace orvex::emulator {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Null when generation fails, so callers test the result before building a certificate on it.
KeyPtr newKey() { return KeyPtr(EVP_EC_gen("P-256")); }

// The value is in OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context supplies
// both certificates because some values are computed from them: "hash" uses the subject's public
// key, and "keyid" copies the issuer's key identifier. A CA passes itself as issuer.
bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) {
        return false;
    }
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is still ours to free, whether or not the call
    // succeeded.
    X509_EXTENSION_free(ext);
    return ok;
}

// Fills in what the CA and server certificates have in common. The caller must still set the
// issuer, add extensions and sign, in that order, since the signature covers everything before it.
CertPtr newCert(EVP_PKEY* key, const std::string& commonName, long days) {
    CertPtr cert(X509_new());
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    std::string serial = std::to_string(std::time(nullptr));
    BIGNUM* bn = nullptr;
    // With a null pointer, BN_dec2bn allocates the number itself, hence the BN_free below.
    BN_dec2bn(&bn, serial.c_str());
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starts an hour in the past, so a client whose clock runs a little behind does not find the
    // certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // The offset is in seconds: 397 days become 34,300,800.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("orvex-emulator"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return cert;
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// PEM text through a memory buffer: files are read and written by OwnDir, never by path.
std::string pemOf(const std::function<int(BIO*)>& write) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) {
        return {};
    }
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied out before the BIO is
    // freed on return.
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// No cipher or passphrase is given, so the PEM text is unencrypted; on disk the key is guarded by
// its 0600 mode alone.
std::string keyPem(EVP_PKEY* key) {
    return pemOf([key](BIO* b) {
        return PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

std::string certPem(X509* cert) {
    return pemOf([cert](BIO* b) { return PEM_write_bio_X509(b, cert); });
}

// The BIO reads straight from the string without copying it, so the string must outlive the BIO.
BioPtr readable(const std::string& pem) {
    return BioPtr(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
}

KeyPtr parseKey(const std::string& pem) {
    BioPtr bio = readable(pem);
    return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

CertPtr parseCert(const std::string& pem) {
    BioPtr bio = readable(pem);
    return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

std::string createCa(const OwnDir& dir) {
    KeyPtr key = newKey();
    if (!key) {
        return "cannot generate the CA key";
    }
    CertPtr cert = newCert(key.get(), "orvex-emulator local CA", 3650);
    // Issuer and subject are the same name, which makes this a self-signed root.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // The chain stops at the first failure, and signing comes last so that it covers the
    // extensions. X509_sign returns the signature's length, hence the test for more than 0.
    bool ok = addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
              addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") &&
              addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") &&
              X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!ok) {
        return "cannot sign the CA certificate";
    }
    // The key goes first: in an empty directory, a failure between the two writes leaves no
    // ca.pem, and the next start makes both again.
    if (auto err = dir.replace("ca-key.pem", keyPem(key.get()), 0600); !err.empty()) {
        return err;
    }
    return dir.replace("ca.pem", certPem(cert.get()), 0644);
}

std::string subjectAltNames(const std::string& extraHost) {
    std::string names = "DNS:localhost,IP:127.0.0.1,IP:::1";
    // These hosts are in the fixed list already and would only be repeated.
    if (extraHost.empty() || extraHost == "localhost" || extraHost == "127.0.0.1" ||
        extraHost == "::1") {
        return names;
    }
    // Sized for an IPv6 address, the larger of the two; the bytes are not used, only whether
    // parsing worked. The kind matters because clients look for addresses among IP entries:
    // "devbox" adds ",DNS:devbox", while an address literal is added after ",IP:".
    unsigned char buf[16];
    bool isIp = inet_pton(AF_INET, extraHost.c_str(), buf) == 1 ||
                inet_pton(AF_INET6, extraHost.c_str(), buf) == 1;
    return names + (isIp ? ",IP:" : ",DNS:") + extraHost;
}

}  // namespace

std::string prepareTls(const std::string& path, const std::string& extraHost, TlsFiles& files) {
    OwnDir dir;
    if (auto err = dir.open(path); !err.empty()) {
        return err;
    }
    files = {dir.pathOf("ca.pem"), dir.pathOf("server.pem"), dir.pathOf("server-key.pem"), "", ""};
    // A CA certificate is useless without its own key, so if either file is missing both are
    // replaced. Clients that trusted the old ca.pem then need the new one.
    if (!dir.has("ca.pem") || !dir.has("ca-key.pem")) {
        if (auto err = createCa(dir); !err.empty()) {
            return err;
        }
    }
    std::string caKeyPem;
    std::string caCertPem;
    // A CA made just now is read back too, so new and existing ones take the same path from here.
    if (auto err = dir.read("ca-key.pem", caKeyPem); !err.empty()) {
        return err;
    }
    if (auto err = dir.read("ca.pem", caCertPem); !err.empty()) {
        return err;
    }
    KeyPtr caKey = parseKey(caKeyPem);
    CertPtr caCert = parseCert(caCertPem);
    if (!caKey || !caCert) {
        return "cannot read the CA in " + path +
               " (delete ca.pem and ca-key.pem to make a new one)";
    }
    KeyPtr key = newKey();
    if (!key) {
        return "cannot generate the server key";
    }
    CertPtr cert = newCert(key.get(), "localhost", 397);
    // Clients link a certificate to its CA by this name, so it is copied from the CA certificate
    // actually loaded.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    // The authority key identifier is taken from the CA certificate, and "keyid:always" makes this
    // step fail if that has none. The server's public key is certified, but the CA's key signs.
    bool ok =
        addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
        addExtension(cert.get(), caCert.get(), NID_key_usage,
                     "critical,digitalSignature,keyEncipherment") &&
        addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth") &&
        addExtension(cert.get(), caCert.get(), NID_subject_key_identifier, "hash") &&
        addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always") &&
        addExtension(cert.get(), caCert.get(), NID_subject_alt_name, subjectAltNames(extraHost)) &&
        X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0;
    if (!ok) {
        return "cannot sign the server certificate";
    }
    files.serverKeyPem = keyPem(key.get());
    files.serverCertPem = certPem(cert.get());
    if (auto err = dir.replace("server-key.pem", files.serverKeyPem, 0600); !err.empty()) {
        return err;
    }
    return dir.replace("server.pem", files.serverCertPem, 0644);
}

TlsContext serverContext(const TlsFiles& files, std::string& error) {
    // OpenSSL queues errors per thread; clearing leftovers keeps an older failure from being
    // reported as the reason here.
    ERR_clear_error();
    TlsContext ctx(SSL_CTX_new(TLS_server_method()));
    CertPtr cert = parseCert(files.serverCertPem);
    KeyPtr key = parseKey(files.serverKeyPem);
    // The null checks come first, so no later call receives a missing object. The last call
    // confirms that the key belongs to the certificate. The context holds its own references, so
    // both local pointers may be released on return.
    bool ok = ctx && cert && key && SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) == 1 &&
              SSL_CTX_use_certificate(ctx.get(), cert.get()) == 1 &&
              SSL_CTX_use_PrivateKey(ctx.get(), key.get()) == 1 &&
              SSL_CTX_check_private_key(ctx.get()) == 1;
    if (!ok) {
        // This text remains if OpenSSL queued no error to explain the failure.
        char reason[256] = "cannot create a TLS context";
        if (unsigned long code = ERR_peek_last_error(); code != 0) {
            ERR_error_string_n(code, reason, sizeof reason);
        }
        error = files.serverCert + ": " + reason;
        ERR_clear_error();
        return {};
    }
    // A client that drops the connection without a close notify is an ordinary end here.
    SSL_CTX_set_options(
        ctx.get(), SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_IGNORE_UNEXPECTED_EOF);
    return ctx;
}

}  // namespace orvex::emulator
