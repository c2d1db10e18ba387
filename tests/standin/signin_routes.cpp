// The platform's sign-in API as the desktop programs and the pages use it, with fault switches.
//
// Fault switches, by endpoint ("ticket", "client-session", "refresh", "logout", "session",
// "entitlements", "login"):
//   "401", "403", "404", "429", "500"  that status, with a small JSON body
//   "non-json"                         200 with an HTML page
//   "missing-member"                   200 with JSON that lacks a required member
//   "mistyped-member"                  200 with a required member of the wrong type
//   "short-ticket"                     (ticket) 200 with a ticket of 15 bytes
//   "empty-user-id"                    (client-session, entitlements) "user"."id" is ""
//   "empty-token"                      (client-session, refresh, login) "token" is ""
//   "short-refresh-token"              (refresh) a "refreshToken" of 15 bytes, which no record may hold
//   "slow-headers"                     no status line for 12 seconds
//   "slow-body"                        200 and its headers at once, half the body, then 12 seconds
//   "slow-good"                        the good reply, well within the client's limits but slowly:
//                                      the status after 6 seconds, half the body, 6 seconds more
//   "trailing-nul"                     200 with the good reply followed by a NUL byte and junk
//   "deep-member"                      200 with the good reply and a member nested 10,000 deep
//   "drop"                             the connection is cut without a reply
//   "hold"                             (entitlements) no reply while the switch stays "hold";
//                                      then the reply that the new setting gives
//   "anyone"                           (entitlements) a request without a signed-in user counts
//                                      as user "u-page", so that any page passes the sign-in wall
//   "null-user"                        (entitlements) 200 with "user" null
//   "bare-refusal"                     (login) a refused login is a 401 without "error"

#include "tests/standin/standin.h"

#include <nlohmann/json.hpp>

namespace standin {

namespace {

using nlohmann::json;
constexpr auto slow_reply_pause = std::chrono::seconds(12);
constexpr auto slow_good_pause = std::chrono::seconds(6);
constexpr auto hold_poll = std::chrono::milliseconds(20);

constexpr std::string_view letters_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Every character a refresh token may hold, so that the desktop side meets all of them.
constexpr std::string_view refresh_alphabet
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-./=_~";

void send_json(httplib::Response& response, int status, const json& value)
{
    response.status = status;
    response.set_content(value.dump(), "application/json");
}

std::optional<json> json_body(const httplib::Request& request)
{
    json value = json::parse(request.body, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

std::optional<std::string> string_member(const json& object, const char* name)
{
    auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// The faults every endpoint can show. True when the fault has answered the request.
bool answer_common_fault(Standin& standin, const std::string& fault, const httplib::Request& request,
    httplib::Response& response, const json& good_reply)
{
    if (fault == "401" || fault == "403" || fault == "404" || fault == "429" || fault == "500") {
        send_json(response, std::stoi(fault), { { "error", "fault " + fault } });
        return true;
    }
    if (fault == "non-json") {
        response.status = 200;
        response.set_content("<!doctype html><html><body>Maintenance</body></html>", "text/html");
        return true;
    }
    if (fault == "slow-headers") {
        standin.pause(slow_reply_pause);
        send_json(response, 200, good_reply);
        return true;
    }
    if (fault == "slow-body" || fault == "slow-good") {
        auto pause = fault == "slow-body" ? slow_reply_pause : slow_good_pause;
        if (fault == "slow-good")
            standin.pause(pause);
        auto body = std::make_shared<std::string>(good_reply.dump());
        response.status = 200;
        response.set_content_provider(body->size(), "application/json",
            [&standin, body, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::size_t half = body->size() / 2;
                if (offset < half)
                    return sink.write(body->data(), half);
                if (!standin.pause(pause))
                    return false;
                return sink.write(body->data() + offset, body->size() - offset);
            });
        return true;
    }
    if (fault == "trailing-nul") {
        response.status = 200;
        response.set_content(good_reply.dump() + std::string("\0garbage", 8), "application/json");
        return true;
    }
    if (fault == "deep-member") {
        std::string reply = good_reply.dump();
        reply.pop_back();
        reply += R"(,"extra":)" + std::string(10'000, '[') + std::string(10'000, ']') + "}";
        response.status = 200;
        response.set_content(reply, "application/json");
        return true;
    }
    if (fault == "drop") {
        Standin::drop_connection(request);
        response.status = 500;
        return true;
    }
    return false;
}

std::string bearer_token(const httplib::Request& request)
{
    std::string value = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    if (!value.starts_with(scheme))
        return {};
    value.erase(0, scheme.size());
    // Header values reach us without their outer blanks anyway; do the same for inner ones.
    auto first = value.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : value.substr(first);
}

} // namespace

SigninState::SigninState()
    : m_random(std::random_device {}())
{
}

std::string SigninState::random_text(std::string_view alphabet, std::size_t length)
{
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += alphabet[pick(m_random)];
    return text;
}

std::string SigninState::issue(std::map<std::string, std::string>& into, std::string_view prefix,
    std::string_view alphabet, std::size_t length, const std::string& user_id)
{
    std::lock_guard lock(m_mutex);
    std::string credential = std::string(prefix) + random_text(alphabet, length);
    into[credential] = user_id;
    return credential;
}

std::string SigninState::issue_access_token(const std::string& user_id)
{
    return issue(m_access_tokens, "at", letters_digits, 30, user_id);
}

std::string SigninState::issue_ticket(const std::string& user_id)
{
    return issue(m_tickets, "tk", letters_digits, 30, user_id);
}

std::string SigninState::issue_refresh_token(const std::string& user_id)
{
    return issue(m_refresh_tokens, "rt", refresh_alphabet, 46, user_id);
}

void SigninState::add_account(
    const std::string& email, const std::string& password, const std::string& user_id)
{
    std::lock_guard lock(m_mutex);
    m_accounts[email] = { password, user_id };
}

std::optional<std::string> SigninState::user_of_login(
    const std::string& email, const std::string& password) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_accounts.find(email);
    if (found == m_accounts.end() || found->second.password != password)
        return std::nullopt;
    return found->second.user_id;
}

std::optional<std::string> SigninState::email_of_user(const std::string& user_id) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [email, account] : m_accounts)
        if (account.user_id == user_id)
            return email;
    return std::nullopt;
}

std::optional<std::string> SigninState::user_of_access_token(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_access_tokens.find(token);
    return found == m_access_tokens.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> SigninState::user_of_refresh_token(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_refresh_tokens.find(token);
    return found == m_refresh_tokens.end() ? std::nullopt : std::optional(found->second);
}

bool SigninState::ticket_open(const std::string& ticket) const
{
    std::lock_guard lock(m_mutex);
    return m_tickets.contains(ticket);
}

std::optional<std::string> SigninState::take_ticket(const std::string& ticket)
{
    std::lock_guard lock(m_mutex);
    auto found = m_tickets.find(ticket);
    if (found == m_tickets.end())
        return std::nullopt;
    std::string user = found->second;
    m_tickets.erase(found);
    return user;
}

std::optional<std::string> SigninState::take_refresh_token(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    auto found = m_refresh_tokens.find(token);
    if (found == m_refresh_tokens.end())
        return std::nullopt;
    std::string user = found->second;
    m_refresh_tokens.erase(found);
    return user;
}

SigninState::BrowserSession SigninState::begin_browser_session(const std::string& user_id)
{
    std::lock_guard lock(m_mutex);
    BrowserSession session { "ss" + random_text(letters_digits, 30), random_text(letters_digits, 24),
        user_id };
    m_sessions[session.id] = session;
    return session;
}

std::optional<SigninState::BrowserSession> SigninState::browser_session_of(
    const httplib::Request& request) const
{
    std::string cookies = request.get_header_value("Cookie");
    constexpr std::string_view name = "kavel_session=";
    for (std::size_t start = 0; start < cookies.size();) {
        std::size_t end = cookies.find(';', start);
        if (end == std::string::npos)
            end = cookies.size();
        std::string_view part(cookies.data() + start, end - start);
        while (part.starts_with(' '))
            part.remove_prefix(1);
        if (part.starts_with(name)) {
            std::lock_guard lock(m_mutex);
            auto found = m_sessions.find(std::string(part.substr(name.size())));
            if (found != m_sessions.end())
                return found->second;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> SigninState::user_of_request(const httplib::Request& request) const
{
    if (auto user = user_of_access_token(bearer_token(request)))
        return user;
    if (auto session = browser_session_of(request))
        return session->user_id;
    return std::nullopt;
}

std::vector<std::string> SigninState::session_cookies(const BrowserSession& session)
{
    return { "kavel_session=" + session.id + "; Path=/; Secure; HttpOnly; SameSite=Lax",
        "kavel_csrf=" + session.csrf + "; Path=/; Secure; SameSite=Lax" };
}

void SigninState::sign_out_everywhere(const std::string& user_id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_access_tokens, [&](const auto& entry) { return entry.second == user_id; });
    std::erase_if(m_refresh_tokens, [&](const auto& entry) { return entry.second == user_id; });
    std::erase_if(m_tickets, [&](const auto& entry) { return entry.second == user_id; });
    std::erase_if(m_sessions, [&](const auto& entry) { return entry.second.user_id == user_id; });
}

void SigninState::end_browser_session(const std::string& session_id)
{
    std::lock_guard lock(m_mutex);
    m_sessions.erase(session_id);
}

void register_signin_routes(httplib::SSLServer& server, Standin& standin)
{
    SigninState& state = standin.signin_state();

    // Mints a one-time ticket for a desktop client, for a bearer access token or, as the pages
    // ask, for the session cookie together with its CSRF value.
    server.Post(
        "/api/sso/ticket", [&standin, &state](const httplib::Request& request, httplib::Response& response) {
            standin.record(request);
            std::string fault = standin.fault("ticket");
            std::optional<std::string> user = state.user_of_access_token(bearer_token(request));
            if (!user)
                if (auto session = state.browser_session_of(request);
                    session && request.get_header_value("x-csrf-token") == session->csrf)
                    user = session->user_id;
            auto body = json_body(request);
            std::string ticket = user ? state.issue_ticket(*user) : std::string("tk-unissued-000000");
            if (answer_common_fault(standin, fault, request, response, { { "ticket", ticket } }))
                return;
            if (fault == "short-ticket")
                return send_json(response, 200, { { "ticket", ticket.substr(0, 15) } });
            if (fault == "missing-member")
                return send_json(response, 200, { { "expires", 60 } });
            if (fault == "mistyped-member")
                return send_json(response, 200, { { "ticket", 1234567890123456789LL } });
            if (!user)
                return send_json(response, 401, { { "error", "unauthorized" } });
            if (!body || !string_member(*body, "panel"))
                return send_json(response, 400, { { "error", "panel required" } });
            send_json(response, 200, { { "ticket", ticket }, { "expiresIn", 60 } });
        });

    // Turns a ticket into a desktop session: access token, rotating refresh token, user.
    server.Post("/api/sso/client-session",
        [&standin, &state](const httplib::Request& request, httplib::Response& response) {
            standin.record(request);
            std::string fault = standin.fault("client-session");
            auto body = json_body(request);
            std::optional<std::string> ticket = body ? string_member(*body, "ticket") : std::nullopt;
            // A fault answers as if the ticket had been good, so its ticket is not consumed.
            if (answer_common_fault(standin, fault, request, response,
                    { { "user", { { "id", "u-slow" } } }, { "token", "at-slow" },
                        { "refreshToken", "rt-slow-0123456789" } }))
                return;
            std::optional<std::string> user = ticket ? state.take_ticket(*ticket) : std::nullopt;
            if (!user)
                return send_json(response, 401, { { "error", "invalid ticket" } });
            json reply = { { "user", { { "id", *user }, { "name", "User " + *user } } },
                { "token", state.issue_access_token(*user) },
                { "refreshToken", state.issue_refresh_token(*user) } };
            if (fault == "missing-member")
                reply.erase("refreshToken");
            else if (fault == "mistyped-member")
                reply["user"]["id"] = 42;
            else if (fault == "empty-user-id")
                reply["user"]["id"] = "";
            else if (fault == "empty-token")
                reply["token"] = "";
            send_json(response, 200, reply);
        });

    // Rotates a refresh token: the one given is spent, a new one comes back with the access token.
    server.Post("/api/auth/refresh",
        [&standin, &state](const httplib::Request& request, httplib::Response& response) {
            standin.record(request);
            std::string fault = standin.fault("refresh");
            if (answer_common_fault(standin, fault, request, response,
                    { { "token", "at-slow" }, { "refreshToken", "rt-slow-0123456789" } }))
                return;
            auto body = json_body(request);
            std::optional<std::string> token = body ? string_member(*body, "refreshToken") : std::nullopt;
            std::optional<std::string> user = token ? state.take_refresh_token(*token) : std::nullopt;
            if (!user)
                return send_json(response, 401, { { "error", "invalid refresh token" } });
            json reply = { { "token", state.issue_access_token(*user) },
                { "refreshToken", state.issue_refresh_token(*user) } };
            if (fault == "missing-member")
                reply.erase("token");
            else if (fault == "mistyped-member")
                reply["refreshToken"] = json::array();
            else if (fault == "empty-token")
                reply["token"] = "";
            else if (fault == "short-refresh-token")
                reply["refreshToken"] = "rt-0123456789ab";
            send_json(response, 200, reply);
        });

    // Ends a sign-in: everywhere (every credential of the user) when asked, else this session.
    server.Post(
        "/api/auth/logout", [&standin, &state](const httplib::Request& request, httplib::Response& response) {
            standin.record(request);
            if (answer_common_fault(standin, standin.fault("logout"), request, response, { { "ok", true } }))
                return;
            auto body = json_body(request);
            bool everywhere = body && body->value("everywhere", false) == true;
            std::optional<std::string> user;
            if (body)
                if (auto token = string_member(*body, "refreshToken"))
                    user = state.user_of_refresh_token(*token);
            auto session = state.browser_session_of(request);
            if (!user && session)
                user = session->user_id;
            if (everywhere && user)
                state.sign_out_everywhere(*user);
            else if (session)
                state.end_browser_session(session->id);
            for (const char* name : { "kavel_session", "kavel_csrf" })
                response.set_header("Set-Cookie", std::string(name) + "=; Path=/; Max-Age=0; Secure");
            response.status = 204;
        });

    // What the sign-in wall asks first: who the page's session (or bearer token) belongs to.
    server.Get("/api/entitlements/me",
        [&standin, &state](const httplib::Request& request, httplib::Response& response) {
            standin.record(request);
            std::string fault = standin.fault("entitlements");
            while (fault == "hold" && standin.pause(hold_poll))
                fault = standin.fault("entitlements");
            std::optional<std::string> user = state.user_of_request(request);
            if (!user && fault == "anyone")
                user = "u-page";
            json reply
                = { { "user", { { "id", user.value_or("u-slow") } } }, { "entitlements", json::array() } };
            if (answer_common_fault(standin, fault, request, response, reply))
                return;
            if (fault == "null-user")
                return send_json(response, 200, { { "user", nullptr } });
            if (fault == "empty-user-id")
                return send_json(response, 200, { { "user", { { "id", "" } } } });
            if (!user)
                return send_json(response, 401, { { "error", "unauthorized" } });
            send_json(response, 200, reply);
        });

    // The sign-in wall's form: a known account gets a browser session and an access token.
    server.Post(
        "/api/auth/login", [&standin, &state](const httplib::Request& request, httplib::Response& response) {
            standin.record(request);
            std::string fault = standin.fault("login");
            if (answer_common_fault(standin, fault, request, response, { { "token", "at-slow" } }))
                return;
            auto body = json_body(request);
            std::optional<std::string> email = body ? string_member(*body, "email") : std::nullopt;
            std::optional<std::string> password = body ? string_member(*body, "password") : std::nullopt;
            std::optional<std::string> user
                = email && password ? state.user_of_login(*email, *password) : std::nullopt;
            if (!user)
                return send_json(response, 401,
                    fault == "bare-refusal" ? json::object()
                                            : json { { "error", "wrong email or password" } });
            for (const auto& cookie : SigninState::session_cookies(state.begin_browser_session(*user)))
                response.headers.emplace("Set-Cookie", cookie);
            json reply = { { "token", state.issue_access_token(*user) }, { "user", { { "id", *user } } } };
            if (fault == "missing-member")
                reply.erase("token");
            else if (fault == "empty-token")
                reply["token"] = "";
            send_json(response, 200, reply);
        });

    // The hand-off page: a ticket becomes the browser's session cookie, and the browser goes on
    // to `next`, a path on this origin. A spent or unknown ticket sends it on without a session.
    server.Get(
        "/api/sso/session", [&standin, &state](const httplib::Request& request, httplib::Response& response) {
            standin.record(request);
            if (answer_common_fault(standin, standin.fault("session"), request, response, { { "ok", true } }))
                return;
            std::string next = request.get_param_value("next");
            if (!next.starts_with('/') || next.starts_with("//"))
                next = "/";
            if (auto user = state.take_ticket(request.get_param_value("ticket")))
                for (const auto& cookie : SigninState::session_cookies(state.begin_browser_session(*user)))
                    response.headers.emplace("Set-Cookie", cookie);
            response.set_redirect(next, 302);
        });
}

} // namespace standin
