#include "platform/text/unicode_whitespace.h"
#include "shared-signin/src/net/signin_calls.h"
#include "shared-signin/src/session/shared_signin.h"
#include "shared-signin/src/store/device_lock.h"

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
// written whole or not at all. A write that the vault keeps waiting (on a dialog of its own that
// nobody answers) gives up at the lock's deadline, with no-vault.
std::expected<void, SigninError> store_session(
    SharedSignin& signin, const DeviceLock& lock, std::expected<ClientSession, ReplyError> session)
{
    if (!session)
        return std::unexpected(signin_error_of(session.error()));
    auto record = make_shared_record(session->user_id, session->refresh_token);
    if (!record)
        return std::unexpected(SigninError::no_vault());
    if (!write_vault_record(signin, shared_record_json(*record), lock.deadline))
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
    // The guard releases the lock on every return below, the last one included.
    auto ticket = mint_ticket(http, access_token);
    if (!ticket)
        return std::unexpected(signin_error_of(ticket.error()));
    return store_session(*this, *lock, exchange_ticket(http, *ticket));
}

std::expected<void, SigninError> SharedSignin::adopt(std::string_view ticket)
{
    if (platform::trim_unicode_whitespace(ticket).empty())
        return std::unexpected(SigninError::carried(word_bad_ticket));
    auto lock = acquire_device_lock(state_dir, lock_wait);
    if (!lock)
        return std::unexpected(SigninError::busy());
    // The guard releases the lock when the session is stored or has failed to be.
    return store_session(*this, *lock, exchange_ticket(http, ticket));
}

} // namespace shared_signin
