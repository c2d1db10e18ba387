#pragma once

// The four calls to the platform's sign-in API. Each blocks the calling thread within the
// client's limits; none of them logs, and no token or ticket leaves them but in the request.

#include "shared-signin/src/net/json_reply.h"
#include "shared-signin/src/net/signin_http_client.h"

#include <expected>
#include <string>
#include <string_view>

namespace shared_signin {

// The client label every ticket mint names.
inline constexpr std::string_view CLIENT_PANEL = "veska-desktop";

struct ClientSession {
    std::string user_id; // never empty
    std::string access_token;
    std::string refresh_token;
};

struct RefreshedSession {
    std::string access_token;
    std::string refresh_token;
};

// Any thread. What each call takes from its reply's value; a missing or mistyped member (or a
// value that is no object) is a bad reply.
std::expected<std::string, ReplyError> ticket_from_reply(const nlohmann::json& value);
std::expected<ClientSession, ReplyError> client_session_from_reply(const nlohmann::json& value);
std::expected<RefreshedSession, ReplyError> refreshed_session_from_reply(const nlohmann::json& value);

// A one-time ticket for the signed-in user of `access_token`, for the client CLIENT_PANEL.
std::expected<std::string, ReplyError> mint_ticket(SigninHttpClient& client, std::string_view access_token);
// The session a ticket stands for.
std::expected<ClientSession, ReplyError> exchange_ticket(SigninHttpClient& client, std::string_view ticket);
// A new access token and a new refresh token for `refresh_token`, which the platform spends.
std::expected<RefreshedSession, ReplyError> refresh_session(
    SigninHttpClient& client, std::string_view refresh_token);
// Asks the platform to end the sign-in everywhere; whatever happens is not reported.
void logout_everywhere(SigninHttpClient& client, std::string_view refresh_token);

} // namespace shared_signin
