/*
 * Runs the vault operations behind the sign-in commands, each on a fresh handle from signin_for,
 * and reduces the library's result to a boolean or the failure's word. Mint and adopt share
 * `logged`, which turns success into true; forget logs for itself because its success carries a
 * boolean of its own.
 */
#include "src/signin/signin_jobs.h"

#include "shared-signin/src/session/shared_signin.h"
#include "src/signin/signin_log.h"

#include <chrono>

namespace shell {

namespace {

// The state directory comes from the command, which computed it before the job started.
shared_signin::SharedSignin signin_for(const std::filesystem::path& state_dir)
{
    auto names = shared_signin::vault_names();
    return shared_signin::SharedSignin {
        .vault_service = std::move(names.service),
        .vault_account = std::move(names.account),
        .state_dir = state_dir,
        .lock_wait = std::chrono::seconds(3),
        .http = shared_signin::signin_http_client(),
    };
}

SigninOutcome logged(std::expected<void, shared_signin::SigninError> done, std::string_view operation)
{
    // The log gets the operation's name and the failure's word, not the token or ticket.
    if (!done) {
        signin_log(std::string(operation) + ": " + std::string(done.error().word()));
        return std::unexpected(done.error().word());
    }
    signin_log(std::string(operation) + ": shared record written");
    return true;
}

} // namespace

SigninOutcome signin_mint_job(const std::filesystem::path& state_dir, std::string access_token)
{
    auto done = signin_for(state_dir).mint(access_token);
    return logged(done, "mint");
}

SigninOutcome signin_adopt_job(const std::filesystem::path& state_dir, std::string ticket)
{
    auto done = signin_for(state_dir).adopt(ticket);
    return logged(done, "adopt");
}

SigninOutcome signin_forget_job(const std::filesystem::path& state_dir)
{
    auto signin = signin_for(state_dir);
    auto removed = shared_signin::sign_out_everywhere(signin);
    if (!removed) {
        signin_log("forget: " + std::string(removed.error().word()));
        return std::unexpected(removed.error().word());
    }
    // Finding no record is still a success: the page gets false rather than an error, and
    // kavel_signin_forget_here goes on to clear its window, since it tests for an outcome, not for
    // true.
    signin_log(*removed ? "forget: record removed" : "forget: no record");
    return *removed;
}

} // namespace shell
