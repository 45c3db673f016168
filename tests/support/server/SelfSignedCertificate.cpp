/*
 * Makes a short-lived TLS certificate for loopback tests and leaves it with its key as two PEM
 * files. The constructor does all the work in order: generate a key, fill in the X.509 fields and
 * extensions, sign, write. Each OpenSSL or file step goes through one check that throws, so a
 * constructed object means both files were opened and written.
 */
#include "support/server/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace volandra::server::testing {

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("making a test certificate: ") + what);
    }
}

// `write` gets the open file and must return 1 on success, as the PEM_write functions do. The
// folder must already exist, since fopen creates only the file.
void writePem(const std::filesystem::path& path, const auto& write) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), std::fclose);
    require(file != nullptr, "cannot open a PEM file");
    require(write(file.get()) == 1, "cannot write a PEM file");
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate(const std::filesystem::path& folder)
    : certificate(folder / "certificate.pem"), privateKey(folder / "key.pem") {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    require(key != nullptr, "key generation");
    std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), X509_free);
    require(x509 != nullptr, "X509_new");
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    require(X509_set_version(x509.get(), 2) == 1, "version");
    require(ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 1) == 1, "serial");
    // Valid from a minute ago, so a slightly slower clock still accepts it.
    require(X509_gmtime_adj(X509_getm_notBefore(x509.get()), -60) != nullptr, "not before");
    require(X509_gmtime_adj(X509_getm_notAfter(x509.get()), 24 * 3600) != nullptr, "not after");
    require(X509_set_pubkey(x509.get(), key.get()) == 1, "public key");
    // Points into the certificate, which keeps ownership; it must not be freed here.
    X509_NAME* name = X509_get_subject_name(x509.get());
    require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                                       0) == 1,
            "subject");
    require(X509_set_issuer_name(x509.get(), name) == 1, "issuer");
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, x509.get(), x509.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        require(extension != nullptr, "extension");
        // X509_add_ext stores a copy, so ours is freed before the check can throw.
        const int added = X509_add_ext(x509.get(), extension, -1);
        X509_EXTENSION_free(extension);
        require(added == 1, "adding an extension");
    }
    // The signature covers every field above, so it comes last; success returns its size, not 1.
    require(X509_sign(x509.get(), key.get(), EVP_sha256()) > 0, "signing");
    writePem(certificate, [&](FILE* file) { return PEM_write_X509(file, x509.get()); });
    // A null cipher leaves the key unencrypted, readable without a passphrase.
    writePem(privateKey, [&](FILE* file) {
        return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
}

}  // namespace volandra::server::testing
