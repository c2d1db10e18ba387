#pragma once

// The local platform stand-in: a real HTTPS peer on loopback that plays the Kavel platform for
// the tests. It serves the platform's sign-in API (signin_routes.cpp) and the panel host's pages
// (page_routes.cpp), records every request it receives, and collects what its pages report.
// It runs in the test's own process on a thread of its own, or as the program `kavel-standin`.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace standin {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string query; // without the leading '?'
    std::multimap<std::string, std::string> headers;
    std::string body;
};

// Thread-safe; shared between the server's threads and the test.
class Standin {
public:
    // Makes a fresh key and self-signed certificate for "localhost" and 127.0.0.1, writes the
    // certificate (PEM) into `folder`, and starts listening on 127.0.0.1 at a free port.
    static std::unique_ptr<Standin> start(const std::filesystem::path& folder);
    ~Standin();

    int port() const;
    std::string origin() const; // "https://localhost:<port>"
    std::filesystem::path ca_file() const;

    std::vector<ReceivedRequest> requests() const;
    void clear_requests();

    // Fault switches by name, for example fault("ticket") = "401"; empty means none.
    void set_fault(const std::string& endpoint, const std::string& fault);
    std::string fault(const std::string& endpoint) const;

    // What the stand-in's pages report back (POST /__report with a text body), in order.
    void add_report(std::string text);
    std::vector<std::string> reports() const;
    // Waits until a report satisfying `match` arrives, or the time runs out.
    std::optional<std::string> wait_for_report(const std::function<bool(const std::string&)>& match,
                                                std::chrono::milliseconds limit);

    // Sign-in API state (accounts, tokens issued) lives with the sign-in routes.
    struct SigninState;
    SigninState& signin_state();

private:
    Standin() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Each routes file adds its handlers to the server before it starts listening.
void register_signin_routes(httplib::SSLServer& server, Standin& standin);
void register_page_routes(httplib::SSLServer& server, Standin& standin);

} // namespace standin
