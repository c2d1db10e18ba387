/*
 * Runs an HTTPS server inside the calling process with certificates made afresh at each start, and
 * keeps what it receives for the caller to inspect. Start builds an authority and a server
 * certificate, writes both to a PEM file, registers the routes, binds the port and only then
 * launches the listening thread. Handlers on server threads and the test's own thread meet in one
 * Impl, where a mutex guards the shared records and one condition variable announces new requests,
 * new reports, released names and shutdown. Destruction raises a stopping flag first, so that
 * waiting handlers return and the server thread can be joined.
 */
#include "tests/standin/standin.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <dirent.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace standin {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Builds one extension from its text form and appends it. The context names issuer and subject
// because values such as "hash" and "keyid:always" are computed from those certificates, so the
// subject's public key must be set before this is called.
bool add_extension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not adding
    // succeeded.
    bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for `subject_key`, signed by `issuer` (itself when null) with `issuer_key`.
Cert make_certificate(EVP_PKEY* subject_key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
    const std::vector<std::pair<int, const char*>>& extensions)
{
    Cert cert(X509_new());
    if (!cert)
        return nullptr;
    unsigned char serial[8];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return nullptr;
    // Clearing the top bit keeps the number below 2^63, so its DER form fits in eight bytes
    // without a leading zero byte; a first byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(serial, sizeof serial, nullptr), BN_free);
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())))
        return nullptr;
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // Validity begins an hour in the past, so a peer whose clock runs slightly behind still
    // accepts the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), subject_key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
        reinterpret_cast<const unsigned char*>("Kavel platform stand-in"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    // For a self-signed certificate the signer is the certificate itself, so its subject name must
    // already be filled in when it is copied to the issuer name below.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // Order matters in a self-signed certificate: an authority key identifier could only be found
    // if the subject key identifier was added before it.
    for (const auto& [nid, value] : extensions)
        if (!add_extension(cert.get(), signer, nid, value))
            return nullptr;
    // Signing comes last because the signature covers every field and extension set above. The
    // call returns the signature's size, or 0 on failure.
    if (X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

bool write_pem(const std::filesystem::path& path, std::initializer_list<X509*> certs)
{
    std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "w"));
    if (!file)
        return false;
    for (X509* cert : certs)
        if (PEM_write_X509(file.get(), cert) != 1)
            return false;
    return true;
}

// The port in host byte order, or -1 for a family without ports, such as a Unix socket.
int port_of(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

} // namespace

std::string ReceivedRequest::header(const std::string& name) const
{
    // The map orders its keys with regard to case, so find() would miss "cookie" stored as
    // "Cookie"; hence the scan over all entries.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

// The mutex guards the members declared after it. Server, port and ca_file are set while start()
// runs and only read once the object is handed out, so their readers take no lock.
struct Standin::Impl {
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    std::filesystem::path ca_file;
    SigninState signin;

    mutable std::mutex mutex;
    // Shared by waiters with different conditions, so changes are announced with notify_all and
    // each waiter tests its own predicate.
    std::condition_variable changed;
    bool stopping = false;
    std::vector<ReceivedRequest> requests;
    std::map<std::string, std::string> faults;
    std::vector<std::string> reports;
    std::set<std::string> released;
};

std::unique_ptr<Standin> Standin::start(
    const std::filesystem::path& folder, const std::vector<std::string>& extra_host_names, int port)
{
    std::string names = "DNS:localhost,IP:127.0.0.1";
    for (const auto& name : extra_host_names)
        names += ",DNS:" + name;
    Key ca_key(EVP_EC_gen("P-256"));
    Key server_key(EVP_EC_gen("P-256"));
    if (!ca_key || !server_key)
        return nullptr;
    Cert ca = make_certificate(ca_key.get(), "Kavel stand-in authority", nullptr, ca_key.get(),
        { { NID_basic_constraints, "critical,CA:TRUE" }, { NID_key_usage, "critical,keyCertSign,cRLSign" },
            { NID_subject_key_identifier, "hash" } });
    if (!ca)
        return nullptr;
    Cert leaf = make_certificate(server_key.get(), "localhost", ca.get(), ca_key.get(),
        { { NID_basic_constraints, "critical,CA:FALSE" },
            { NID_key_usage, "critical,digitalSignature,keyEncipherment" },
            { NID_ext_key_usage, "serverAuth" }, { NID_subject_alt_name, names.c_str() },
            { NID_subject_key_identifier, "hash" }, { NID_authority_key_identifier, "keyid:always" } });
    if (!leaf)
        return nullptr;

    std::error_code error;
    // The error is not examined here: if the folder is unusable, opening the file in write_pem
    // fails and start() returns null.
    std::filesystem::create_directories(folder, error);
    auto ca_file = folder / "standin-ca.pem";
    // The server's own certificate goes into the file too: a web engine that is handed the file
    // trusts it at once for the names it carries, also for frames and other sub-resources.
    if (!write_pem(ca_file, { ca.get(), leaf.get() }))
        return nullptr;

    // The constructor is private, so std::make_unique cannot be used. From here on an early return
    // runs the destructor, which therefore has to cope with a missing server or a thread that
    // never started.
    std::unique_ptr<Standin> standin(new Standin());
    standin->m_impl = std::make_unique<Impl>();
    Impl& impl = *standin->m_impl;
    impl.ca_file = ca_file;
    // The server takes its own references to the certificate and the key.
    impl.server = std::make_unique<httplib::SSLServer>(leaf.get(), server_key.get());
    if (!impl.server->is_valid())
        return nullptr;
    // Short keep-alive, so that stopping does not wait long for idle connections.
    impl.server->set_keep_alive_timeout(1);

    // The handlers keep this raw pointer. It stays valid because moving the unique_ptr out does
    // not move the object, and the destructor joins the server thread before Impl is freed.
    Standin* self = standin.get();
    impl.server->Post("/__report", [self](const httplib::Request& request, httplib::Response& response) {
        self->record(request);
        self->add_report(request.body);
        response.status = 204;
    });
    register_signin_routes(*impl.server, *standin);
    register_page_routes(*impl.server, *standin);

    // Binding happens on this thread, so the port is known and a failure can be returned before
    // any thread exists.
    if (port == 0)
        impl.port = impl.server->bind_to_any_port("127.0.0.1");
    else
        impl.port = impl.server->bind_to_port("127.0.0.1", port) ? port : -1;
    if (impl.port <= 0)
        return nullptr;
    impl.thread = std::thread([server = impl.server.get()] { server->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs, so wait for it before handing out.
    while (!impl.server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return standin;
}

Standin::~Standin()
{
    if (!m_impl)
        return;
    {
        // The flag changes under the mutex so that a waiter cannot test it, find it false and then
        // miss the notification. Waiters must be woken before the join, which would otherwise last
        // until their time limits ran out.
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->changed.notify_all();
    if (m_impl->server)
        m_impl->server->stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

int Standin::port() const
{
    return m_impl->port;
}

std::string Standin::origin() const
{
    return "https://localhost:" + std::to_string(m_impl->port);
}

std::filesystem::path Standin::ca_file() const
{
    return m_impl->ca_file;
}

void Standin::record(const httplib::Request& request)
{
    ReceivedRequest received;
    received.method = request.method;
    received.path = request.path;
    // Taken from the raw target, so percent-encoding is kept: "/a?x=1&y=2" gives "x=1&y=2", and a
    // target without '?' leaves the query empty.
    if (auto mark = request.target.find('?'); mark != std::string::npos)
        received.query = request.target.substr(mark + 1);
    for (const auto& [key, value] : request.headers)
        received.headers.emplace(key, value);
    received.body = request.body;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->requests.push_back(std::move(received));
    }
    m_impl->changed.notify_all();
}

std::vector<ReceivedRequest> Standin::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

std::vector<ReceivedRequest> Standin::requests_to(const std::string& path) const
{
    std::vector<ReceivedRequest> found;
    std::lock_guard lock(m_impl->mutex);
    for (const auto& request : m_impl->requests)
        if (request.path == path)
            found.push_back(request);
    return found;
}

void Standin::clear_requests()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->requests.clear();
}

void Standin::set_fault(const std::string& endpoint, const std::string& fault)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults[endpoint] = fault;
}

std::string Standin::fault(const std::string& endpoint) const
{
    std::lock_guard lock(m_impl->mutex);
    auto found = m_impl->faults.find(endpoint);
    return found == m_impl->faults.end() ? std::string() : found->second;
}

void Standin::add_report(std::string text)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->reports.push_back(std::move(text));
    }
    m_impl->changed.notify_all();
}

std::vector<std::string> Standin::reports() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->reports;
}

// Reports that arrived before the call count too, since the scan starts at the first one. The
// predicate `match` runs with the mutex held, so it must not call back into methods that lock it,
// such as reports().
std::optional<std::string> Standin::wait_for_report(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_impl->mutex);
    std::optional<std::string> found;
    // Kept across wake-ups, so each report is tested at most once; this relies on reports only
    // ever being appended.
    std::size_t seen = 0;
    m_impl->changed.wait_for(lock, limit, [&] {
        for (; seen < m_impl->reports.size(); ++seen)
            if (match(m_impl->reports[seen])) {
                found = m_impl->reports[seen];
                return true;
            }
        return m_impl->stopping;
    });
    return found;
}

void Standin::release(const std::string& name)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->released.insert(name);
    }
    m_impl->changed.notify_all();
}

bool Standin::wait_until_released(const std::string& name, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_impl->mutex);
    // A name released before the wait began satisfies it at once. Stopping wins over a release,
    // and the flag is read again while the lock is still held.
    return m_impl->changed.wait_for(lock, limit, [&] {
        return m_impl->stopping || m_impl->released.contains(name);
    }) && !m_impl->stopping;
}

bool Standin::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_impl->mutex);
    // The wait yields true only when stopping, hence the negation. Notifications for other changes
    // neither end the pause nor extend it.
    return !m_impl->changed.wait_for(lock, duration, [this] { return m_impl->stopping; });
}

void Standin::drop_connection(const httplib::Request& request)
{
    // The server library does not hand its socket to a handler, so find it among the process's
    // descriptors by the connection's two ports.
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return;
    while (dirent* entry = readdir(folder)) {
        int fd = std::atoi(entry->d_name);
        // Skips the standard streams, the entries "." and "..", which atoi turns into 0, and the
        // descriptor of this directory listing.
        if (fd <= 2 || fd == dirfd(folder))
            continue;
        struct stat info { };
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage local {}, peer {};
        socklen_t local_size = sizeof local, peer_size = sizeof peer;
        // A listening socket has no peer, so getpeername fails and it is passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0)
            continue;
        // Comparing both ports in this direction picks the server's end even if the client lives
        // in the same process: with server port 8443 and client port 50000, the client's own
        // socket has them the other way round.
        if (port_of(local) == request.local_port && port_of(peer) == request.remote_port) {
            // Shut down rather than closed, because the descriptor still belongs to the server
            // library; closing it here would let its number be reused while the library still
            // holds it.
            shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    closedir(folder);
}

SigninState& Standin::signin_state()
{
    return m_impl->signin;
}

} // namespace standin
