#pragma once

// The HTTP client of the shared sign-in: blocking POSTs of JSON to the platform's web origin,
// with the time limits every program of the maker uses.

#include "shared-signin/src/net/json_reply.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

// One per SharedSignin; used by one thread at a time, and it blocks that thread.
class SigninHttpClient {
public:
    struct Limits {
        // No limit of its own for the connection when none.
        std::optional<std::chrono::milliseconds> connect;
        // From the start of the request to the end of the reply's headers.
        std::chrono::milliseconds headers;
        // From the end of the headers to the end of the body; none: `headers` covers it all.
        std::optional<std::chrono::milliseconds> body;
        std::string user_agent;
    };

    // `extra_ca_file`, when not empty, names PEM certificates trusted beside the system's.
    SigninHttpClient(std::string origin, Limits limits, const std::string& extra_ca_file);
    SigninHttpClient(SigninHttpClient&&) noexcept;
    SigninHttpClient& operator=(SigninHttpClient&&) noexcept;
    ~SigninHttpClient();

    // POSTs `json_body` to the origin followed by `path`, with the bearer token when given.
    // Fails with Unavailable when the request cannot be sent or no status arrives in time. The
    // token is never written anywhere but into the request.
    std::expected<ReceivedReply, ReplyError> post_json(std::string_view path, std::string_view json_body,
        std::optional<std::string_view> bearer_token = std::nullopt);

private:
    struct Handle;
    std::string m_origin;
    Limits m_limits;
    std::unique_ptr<Handle> m_handle;
};

// Any thread. The limits of the sign-in client: connect within 4 s, status and headers within
// 8 s, the body within 8 s more, and the sign-in user agent.
SigninHttpClient::Limits signin_client_limits();

// Any thread. The client for the platform's web origin: connect within 4 s, status and headers
// within 8 s, the body within 8 s more, the sign-in user agent; trusts the build's extra
// certificate file beside the system's. When those settings cannot be applied, the defaults:
// 30 s for everything, no connect limit of its own, no user agent.
SigninHttpClient signin_http_client();

} // namespace shared_signin
