#include "shared-signin/src/net/signin_calls.h"

#include "platform/expected/try.h"

namespace shared_signin {

namespace {

using nlohmann::json;

// A ticket shorter than this is no ticket the platform makes.
constexpr std::size_t minimum_ticket_bytes = 16;

const json* member(const json& value, const char* name)
{
    if (!value.is_object())
        return nullptr;
    auto found = value.find(name);
    return found == value.end() ? nullptr : &*found;
}

std::expected<std::string, ReplyError> string_member(const json& value, const char* name)
{
    const json* found = member(value, name);
    if (!found || !found->is_string())
        return std::unexpected(ReplyError::BadReply);
    return found->get<std::string>();
}

// The request body: compact, with the members in the byte order of their names, which is the
// order the JSON library keeps its objects in. A text that is not UTF-8 goes out with its bad
// bytes replaced rather than not at all.
std::string body_of(const json& object)
{
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

template <typename T>
std::expected<T, ReplyError> call(SigninHttpClient& client, std::string_view path, const json& body,
    std::optional<std::string_view> bearer_token, std::expected<T, ReplyError> (*take)(const json&))
{
    auto reply = TRY(client.post_json(path, body_of(body), bearer_token));
    auto value = TRY(read_json_reply(reply));
    return take(value);
}

} // namespace

std::expected<std::string, ReplyError> ticket_from_reply(const json& value)
{
    auto ticket = string_member(value, "ticket");
    if (ticket && ticket->size() < minimum_ticket_bytes)
        return std::unexpected(ReplyError::BadReply);
    return ticket;
}

std::expected<ClientSession, ReplyError> client_session_from_reply(const json& value)
{
    const json* user = member(value, "user");
    auto user_id = user ? string_member(*user, "id") : std::unexpected(ReplyError::BadReply);
    auto access_token = string_member(value, "token");
    auto refresh_token = string_member(value, "refreshToken");
    if (!user_id || user_id->empty() || !access_token || !refresh_token)
        return std::unexpected(ReplyError::BadReply);
    return ClientSession { std::move(*user_id), std::move(*access_token), std::move(*refresh_token) };
}

std::expected<RefreshedSession, ReplyError> refreshed_session_from_reply(const json& value)
{
    auto access_token = string_member(value, "token");
    auto refresh_token = string_member(value, "refreshToken");
    if (!access_token || !refresh_token)
        return std::unexpected(ReplyError::BadReply);
    return RefreshedSession { std::move(*access_token), std::move(*refresh_token) };
}

std::expected<std::string, ReplyError> mint_ticket(SigninHttpClient& client, std::string_view access_token)
{
    return call<std::string>(
        client, "/api/sso/ticket", { { "panel", CLIENT_PANEL } }, access_token, ticket_from_reply);
}

std::expected<ClientSession, ReplyError> exchange_ticket(SigninHttpClient& client, std::string_view ticket)
{
    return call<ClientSession>(
        client, "/api/sso/client-session", { { "ticket", ticket } }, std::nullopt, client_session_from_reply);
}

std::expected<RefreshedSession, ReplyError> refresh_session(
    SigninHttpClient& client, std::string_view refresh_token)
{
    return call<RefreshedSession>(client, "/api/auth/refresh", { { "refreshToken", refresh_token } },
        std::nullopt, refreshed_session_from_reply);
}

void logout_everywhere(SigninHttpClient& client, std::string_view refresh_token)
{
    (void)client.post_json(
        "/api/auth/logout", body_of({ { "everywhere", true }, { "refreshToken", refresh_token } }));
}

} // namespace shared_signin
