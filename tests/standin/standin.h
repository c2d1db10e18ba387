#pragma once

// The local platform stand-in: a real HTTPS peer on loopback that plays the Kavel platform for
// the tests. It serves the platform's sign-in API (signin_routes.cpp) and the panel host's pages
// (page_routes.cpp), records every request it receives, and collects what its pages report.
// It runs in the test's own process on a thread of its own, or as the program `kavel-standin`.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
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

    // The first value of a header, compared without regard to case as HTTP does; empty if absent.
    std::string header(const std::string& name) const;
};

// The platform's sign-in accounts and the credentials it has issued. Tests issue credentials
// directly (as if a user had signed in elsewhere) and look at what is still valid afterwards.
// Thread-safe: the server's threads and the test use it at once.
class SigninState {
public:
    SigninState();

    // An access token for `user_id`, as the platform's login would give the page.
    std::string issue_access_token(const std::string& user_id);
    // A one-time ticket for `user_id`, as the page's own ticket mint would give it.
    std::string issue_ticket(const std::string& user_id);
    // A refresh token for `user_id`, as a ticket exchange would give a desktop program.
    std::string issue_refresh_token(const std::string& user_id);

    // An account that the platform's login accepts: `email` with exactly `password`.
    void add_account(const std::string& email, const std::string& password, const std::string& user_id);
    std::optional<std::string> user_of_login(const std::string& email, const std::string& password) const;
    // The email of the account whose user is `user_id`; none for a user without an account.
    std::optional<std::string> email_of_user(const std::string& user_id) const;

    // Whether the credential is currently valid, and for whom.
    std::optional<std::string> user_of_access_token(const std::string& token) const;
    std::optional<std::string> user_of_refresh_token(const std::string& token) const;
    bool ticket_open(const std::string& ticket) const;

    // The browser session: made by the hand-off page (and by a login of the pages), found
    // again from the request's cookie "kavel_session", or from a bearer access token.
    struct BrowserSession {
        std::string id;
        std::string csrf;
        std::string user_id;
    };
    BrowserSession begin_browser_session(const std::string& user_id);
    std::optional<BrowserSession> browser_session_of(const httplib::Request& request) const;
    // The user a request speaks for: a valid bearer access token, else the session cookie.
    std::optional<std::string> user_of_request(const httplib::Request& request) const;
    // The Set-Cookie values that carry a browser session to the page.
    static std::vector<std::string> session_cookies(const BrowserSession& session);

    // Used by the routes: a ticket is consumed when exchanged or handed off.
    std::optional<std::string> take_ticket(const std::string& ticket);
    // A refresh token is consumed by its use; the caller gets a new one.
    std::optional<std::string> take_refresh_token(const std::string& token);
    // Ends every credential of the user: the platform's sign-out everywhere.
    void sign_out_everywhere(const std::string& user_id);
    void end_browser_session(const std::string& session_id);

private:
    std::string random_text(std::string_view alphabet, std::size_t length);
    std::string issue(std::map<std::string, std::string>& into, std::string_view prefix,
        std::string_view alphabet, std::size_t length, const std::string& user_id);

    mutable std::mutex m_mutex;
    std::mt19937_64 m_random;
    std::map<std::string, std::string> m_access_tokens;
    std::map<std::string, std::string> m_tickets;
    std::map<std::string, std::string> m_refresh_tokens;
    std::map<std::string, BrowserSession> m_sessions;
    struct Account {
        std::string password;
        std::string user_id;
    };
    std::map<std::string, Account> m_accounts;
};

// The background of the banner at the top of every panel page, which says that the page is the
// stand-in's and whom it serves, so that a test can see from the screen that a panel was drawn.
constexpr unsigned panel_banner_rgb = 0x5b21b6;

// Thread-safe; shared between the server's threads and the test.
class Standin {
public:
    // Makes a fresh key and certificate authority, and a server certificate for "localhost",
    // 127.0.0.1 and `extra_host_names` signed by it, writes the authority's certificate and then
    // the server's (PEM) into `folder`, and starts listening on 127.0.0.1 at `port`, or at a free
    // port when it is 0. Null when any of that fails. Names under "localhost" reach loopback
    // through GLib's resolver, so a test can serve several hosts (look-alikes of the panel host
    // among them) from one server.
    static std::unique_ptr<Standin> start(const std::filesystem::path& folder,
        const std::vector<std::string>& extra_host_names = {}, int port = 0);
    ~Standin();

    int port() const;
    std::string origin() const; // "https://localhost:<port>"
    std::filesystem::path ca_file() const;

    // Every route calls record() first, so that the record shows requests whose reply never
    // arrived (slow or dropped ones) too.
    void record(const httplib::Request& request);
    std::vector<ReceivedRequest> requests() const;
    // The recorded requests whose path is `path`, in order.
    std::vector<ReceivedRequest> requests_to(const std::string& path) const;
    void clear_requests();

    // Fault switches by name, for example fault("ticket") = "401"; empty means none.
    void set_fault(const std::string& endpoint, const std::string& fault);
    std::string fault(const std::string& endpoint) const;

    // What the stand-in's pages report back (POST /__report with a text body), in order.
    void add_report(std::string text);
    std::vector<std::string> reports() const;
    // Waits until a report satisfying `match` arrives, or the time runs out.
    std::optional<std::string> wait_for_report(
        const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit);

    // A page's step waits (GET /__await?name=...) until the test releases its name, so that the
    // test can look at the screen between two steps of a page. A name stays released.
    void release(const std::string& name);
    // False when the time ran out or the stand-in stopped first.
    bool wait_until_released(const std::string& name, std::chrono::milliseconds limit);

    // Sleeps for `duration` on a server thread, or less when the stand-in stops meanwhile, so
    // that a slow reply never holds up the end of a test. False when it was cut short.
    bool pause(std::chrono::milliseconds duration);
    // Cuts the connection a request came on, without a reply: the peer sees it reset.
    static void drop_connection(const httplib::Request& request);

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
