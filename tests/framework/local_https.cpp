/*
 * Makes short-lived P-256 certificates with OpenSSL, writes them as PEM files and serves fixed
 * pages over HTTPS on loopback. make_test_certificate fills one key and certificate pair, or two
 * when an authority signs, and returns the paths that LocalHttps hands to its server. That server
 * listens on a thread of its own from construction until the destructor stops and joins it.
 */
#include "local_https.h"

#include <chrono>
#include <cstdio>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace framework_test {

namespace {

void add_extension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate stands in as its own issuer here, even when another key signs it later; the
    // constraints, usages and names added in this file take nothing from the issuer.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("cannot make a certificate extension");
    // X509_add_ext stores a copy, appended for position -1, so the extension made above still has
    // to be freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

void write_pem(const std::filesystem::path& path, auto write)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file || !write(file))
        throw std::runtime_error("cannot write " + path.string());
    std::fclose(file);
}

// Owns both objects and frees them on scope exit, also when make_certificate throws half way, as
// OpenSSL accepts null in both calls. Pass it by reference: a copy would free the same pointers
// twice.
struct KeyAndCertificate {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    ~KeyAndCertificate()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

// A certificate for `common_name`, signed by `issuer` or by itself.
void make_certificate(
    KeyAndCertificate& made, const char* common_name, const KeyAndCertificate* issuer, bool authority)
{
    static int serial = 1;
    made.key = EVP_EC_gen("P-256");
    made.certificate = X509_new();
    if (!made.key || !made.certificate)
        throw std::runtime_error("cannot make a test key");
    X509* certificate = made.certificate;
    // The field holds the version less one, so 2 means X.509 v3, the version that allows
    // extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    X509_set_pubkey(certificate, made.key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer->certificate) : name);
    if (authority) {
        add_extension(certificate, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
    }
    // Skipped only for an authority with an issuer of its own, which the calls below never ask
    // for. The self-signed server certificate, the test authority and the server certificate it
    // signs all pass through here.
    if (!authority || !issuer) {
        add_extension(certificate, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        add_extension(certificate, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers the names, dates and extensions set above.
    if (!X509_sign(certificate, issuer ? issuer->key : made.key, EVP_sha256()))
        throw std::runtime_error("cannot sign a test certificate");
}

void write_certificate(const std::filesystem::path& path, X509* certificate)
{
    write_pem(path, [&](FILE* file) { return PEM_write_X509(file, certificate) == 1; });
}

} // namespace

TestCertificate make_test_certificate(const std::filesystem::path& folder, Issuer issuer)
{
    static int count = 0;
    std::string stem = "localhost-" + std::to_string(++count);
    TestCertificate files { folder / (stem + ".pem"), folder / (stem + ".key"), {} };
    KeyAndCertificate server;
    if (issuer == Issuer::SelfSigned) {
        make_certificate(server, "localhost", nullptr, true);
        files.trust = files.certificate;
    } else {
        // The authority's key lives only in this block: it signs the server certificate and is
        // freed without being written to disk.
        KeyAndCertificate authority;
        make_certificate(authority, "Framework test authority", nullptr, true);
        make_certificate(server, "localhost", &authority, false);
        files.trust = folder / (stem + "-authority.pem");
        write_certificate(files.trust, authority.certificate);
    }
    write_certificate(files.certificate, server.certificate);
    write_pem(files.key, [&](FILE* file) {
        return PEM_write_PrivateKey(file, server.key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    return files;
}

LocalHttps::LocalHttps(const TestCertificate& certificate, std::map<std::string, std::string> pages)
    : m_server(certificate.certificate.c_str(), certificate.key.c_str())
    , m_pages(std::move(pages))
{
    m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        auto found = m_pages.find(request.path);
        if (found == m_pages.end()) {
            response.status = 404;
            return;
        }
        response.set_content(found->second, "text/html; charset=utf-8");
    });
    // Binding happens before the thread starts, so the port is known, and a failure thrown, while
    // there is no thread to join.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("cannot listen on loopback");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // A stop() that came before the listening began would be missed, and the join would hang.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttps::~LocalHttps()
{
    // stop() makes listen_after_bind return, which lets the join end before the members that the
    // thread uses are destroyed.
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace framework_test
