#include "src/signin/shared_session_start.h"

#include "platform/text/unicode_whitespace.h"
#include "shared-signin/src/net/signin_calls.h"
#include "shared-signin/src/session/shared_signin.h"
#include "shared-signin/src/store/device_lock.h"
#include "shared-signin/src/store/signed_out_marker.h"
#include "shared-signin/src/url/handoff_url.h"
#include "src/signin/signed_out_stamp.h"
#include "src/signin/signin_log.h"

#include <cstdlib>
#include <expected>
#include <glib.h>

namespace shell {

namespace {

using shared_signin::ReplyError;

// A refusal ends this sign-in for good, so its record goes; any other failure may pass, and the
// record stays for the next launch.
ResumeError resume_error_of(
    shared_signin::SharedSignin& signin, const shared_signin::DeviceLock& lock, ReplyError error)
{
    if (error != ReplyError::Refused)
        return ResumeError::Offline;
    (void)shared_signin::delete_vault_record(signin, lock.deadline);
    return ResumeError::Refused;
}

// Under the device lock: rotate the shared record's refresh token, then mint a ticket with the
// new access token, which is dropped afterwards and never stored. The vault's calls end by the
// lock's deadline.
std::expected<std::string, ResumeError> hand_off_shared_record(shared_signin::SharedSignin& signin,
    const shared_signin::DeviceLock& lock, std::string_view panel_address)
{
    auto record = shared_signin::read_shared_record(signin, lock.deadline);
    if (!record)
        return std::unexpected(ResumeError::NoVault);
    if (!*record)
        return std::unexpected(ResumeError::NoRecord);

    auto refreshed = shared_signin::refresh_session(signin.http, (*record)->refresh_token);
    if (!refreshed)
        return std::unexpected(resume_error_of(signin, lock, refreshed.error()));

    // The platform has spent the old refresh token; a rotated record that cannot be kept leaves
    // the old one in the vault, as a failed write would.
    auto rotated = shared_signin::make_shared_record((*record)->user_id, refreshed->refresh_token);
    if (!rotated
        || !shared_signin::write_vault_record(
            signin, shared_signin::shared_record_json(*rotated), lock.deadline))
        return std::unexpected(ResumeError::NoVault);

    auto ticket = shared_signin::mint_ticket(signin.http, refreshed->access_token);
    if (!ticket)
        return std::unexpected(resume_error_of(signin, lock, ticket.error()));
    return shared_signin::session_handoff_url(*ticket, shared_signin::normalize_next_path(panel_address));
}

std::expected<std::string, ResumeError> take_over_shared_session(std::string_view panel_address)
{
    auto signin = shared_signin::make_shared_signin();
    // A sign-out that happened before this launch counts as seen, whatever the start finds.
    mark_signed_out_seen(shared_signin::read_signed_out_at(signin.state_dir));

    auto lock = shared_signin::acquire_device_lock(signin.state_dir, signin.lock_wait);
    if (!lock)
        return std::unexpected(ResumeError::Busy);
    auto address = hand_off_shared_record(signin, *lock, panel_address);
    shared_signin::release_device_lock(*lock);
    return address;
}

} // namespace

bool shared_signin_enabled()
{
    const char* value = std::getenv("KAVEL_SHARED_SIGNIN");
    if (!value || !g_utf8_validate(value, -1, nullptr))
        return true;
    return platform::trim_unicode_whitespace(value) != "0";
}

std::string_view resume_error_word(ResumeError error)
{
    switch (error) {
    case ResumeError::NoRecord:
        return "no-record";
    case ResumeError::Refused:
        return "refused";
    case ResumeError::Offline:
        return "offline";
    case ResumeError::Busy:
        return "busy";
    case ResumeError::NoVault:
        break;
    }
    return "no-vault";
}

std::optional<std::string> resume_shared_session(std::string_view panel_address)
{
    if (!shared_signin_enabled()) {
        signin_log("start: off");
        return std::nullopt;
    }
    auto address = take_over_shared_session(panel_address);
    if (!address) {
        signin_log("start: own sign-in (" + std::string(resume_error_word(address.error())) + ")");
        return std::nullopt;
    }
    signin_log("start: shared session → ticket hand-off");
    return std::move(*address);
}

} // namespace shell
