#include "platform/text/unicode_whitespace.h"
#include "shared-signin/src/net/device_lock.h"
#include "shared-signin/src/net/shared_signin.h"
#include "shared-signin/src/net/signin_calls.h"

namespace shared_signin {

namespace {

SigninError signin_error_of(ReplyError error)
{
    switch (error) {
    case ReplyError::Refused:
        return SigninError::refused();
    case ReplyError::Unavailable:
        return SigninError::carried(word_unavailable);
    case ReplyError::BadReply:
        break;
    }
    return SigninError::carried(word_bad_reply);
}

// The steps both operations end with, under the lock: the record of the exchanged session is
// written whole or not at all.
std::expected<void, SigninError> store_session(
    SharedSignin& signin, std::expected<ClientSession, ReplyError> session)
{
    if (!session)
        return std::unexpected(signin_error_of(session.error()));
    auto record = make_shared_record(session->user_id, session->refresh_token);
    if (!record)
        return std::unexpected(SigninError::no_vault());
    if (!write_vault_record(signin, shared_record_json(*record)))
        return std::unexpected(SigninError::no_vault());
    return {};
}

} // namespace

std::expected<void, SigninError> SharedSignin::mint(std::string_view access_token)
{
    if (platform::trim_unicode_whitespace(access_token).empty())
        return std::unexpected(SigninError::carried(word_bad_token));
    auto lock = acquire_device_lock(state_dir, lock_wait);
    if (!lock)
        return std::unexpected(SigninError::busy());
    // The guard releases the lock on every return below.
    auto ticket = mint_ticket(http, access_token);
    if (!ticket)
        return std::unexpected(signin_error_of(ticket.error()));
    auto stored = store_session(*this, exchange_ticket(http, *ticket));
    release_device_lock(*lock);
    return stored;
}

std::expected<void, SigninError> SharedSignin::adopt(std::string_view ticket)
{
    if (platform::trim_unicode_whitespace(ticket).empty())
        return std::unexpected(SigninError::carried(word_bad_ticket));
    auto lock = acquire_device_lock(state_dir, lock_wait);
    if (!lock)
        return std::unexpected(SigninError::busy());
    auto stored = store_session(*this, exchange_ticket(http, ticket));
    release_device_lock(*lock);
    return stored;
}

} // namespace shared_signin
