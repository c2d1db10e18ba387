#pragma once

// A small HTTPS server on loopback for the framework's tests: a self-signed certificate for
// "localhost" and 127.0.0.1 made at start, and fixed pages by path.

#include <filesystem>
#include <httplib.h>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace framework_test {

struct TestCertificate {
    std::filesystem::path certificate; // the server's certificate, PEM
    std::filesystem::path key;
    std::filesystem::path trust; // what the web engine is told to trust
};

enum class Issuer {
    // The server's certificate is its own authority, and the file to trust.
    SelfSigned,
    // A test authority signs the server's certificate; the authority's certificate is trusted.
    TestAuthority,
};

// Writes a fresh key and certificate for "localhost" and 127.0.0.1 into `folder`, under names
// of their own so that several can live side by side.
TestCertificate make_test_certificate(
    const std::filesystem::path& folder, Issuer issuer = Issuer::SelfSigned);

class LocalHttps {
public:
    // Serves `pages` (path -> HTML) on 127.0.0.1 at a free port until destroyed.
    LocalHttps(const TestCertificate& certificate, std::map<std::string, std::string> pages);
    ~LocalHttps();

    int port() const { return m_port; }
    std::string origin() const { return "https://localhost:" + std::to_string(m_port); }

private:
    httplib::SSLServer m_server;
    std::map<std::string, std::string> m_pages;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace framework_test
