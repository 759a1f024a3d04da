#include "support/test_certificates.hpp"

#include "learnkit/records/course_catalog.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertificateFree {
    void operator()(X509* p) const { X509_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void require(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Certificate newCertificate(const char* commonName, long serial, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey)
{
    Certificate certificate(X509_new());
    require(certificate != nullptr, "allocation");
    X509* c = certificate.get();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7 * 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : c;
    if (issuer) {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        // The exam board's host too: syllabus tests answer it from the loopback address.
        const auto names = "IP:127.0.0.1,DNS:" + std::string(learnkit::CambridgeCurriculum::syllabusHost);
        addExtension(c, signer, NID_subject_alt_name, names.c_str());
        addExtension(c, signer, NID_ext_key_usage, "serverAuth");
    } else {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(c, signer, NID_subject_key_identifier, "hash");
    }
    require(X509_sign(c, issuerKey, EVP_sha256()) > 0, "signing");
    return certificate;
}

void writePem(const std::filesystem::path& path, X509* certificate, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "w");
    require(file != nullptr, "open");
    const bool ok = certificate ? PEM_write_X509(file, certificate) == 1
                                : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    require(ok, "write");
}

TestCertificates make()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "focusdesk-tls-XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    TestCertificates files{pattern, std::filesystem::path(pattern) / "authority.pem",
                           std::filesystem::path(pattern) / "server.pem", std::filesystem::path(pattern) / "server-key.pem"};

    const Key authorityKey = newKey();
    const Certificate authority = newCertificate("FocusDesk Test Authority", 1, authorityKey.get(), nullptr, authorityKey.get());
    const Key serverKey = newKey();
    const Certificate server = newCertificate("127.0.0.1", 2, serverKey.get(), authority.get(), authorityKey.get());
    writePem(files.authority, authority.get(), nullptr);
    writePem(files.certificate, server.get(), nullptr);
    writePem(files.key, nullptr, serverKey.get());
    return files;
}

} // namespace

const TestCertificates& TestCertificates::shared()
{
    struct Owner {
        TestCertificates files = make();
        ~Owner()
        {
            std::error_code ignored;
            std::filesystem::remove_all(files.directory, ignored);
        }
    };
    static const Owner owner;
    return owner.files;
}

} // namespace testsupport
