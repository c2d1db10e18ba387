#include "src/signin/signin_commands.h"

#include "framework/command_args.h"
#include "platform/url/url.h"
#include "shared-signin/src/session/shared_signin.h"
#include "shared-signin/src/store/signed_out_marker.h"
#include "shared-signin/src/store/state_dir.h"
#include "src/commands/own_page.h"
#include "src/commands/panel_address.h"
#include "src/signin/shared_session_start.h"
#include "src/signin/signed_out_stamp.h"
#include "src/signin/signin_job_runner.h"
#include "src/signin/signin_log.h"

#include <string_view>

namespace shell {

namespace {

constexpr std::string_view not_own_page = "no";

void reply_outcome(framework::Reply& reply, const SigninOutcome& outcome)
{
    if (outcome)
        reply.resolve(*outcome);
    else
        reply.reject(std::string(outcome.error()));
}

// The calling window, or none when the host could not name it; the call is then answered
// with the host's own text.
std::optional<framework::Window> calling_window_of(framework::CommandCall& call)
{
    auto window = framework::calling_window(call);
    if (!window) {
        call.reply.reject(window.error());
        return std::nullopt;
    }
    return std::move(*window);
}

// False, with the call answered "no", when the caller is not the application's own page; then
// nothing else happens: no switch is read, no vault touched, nothing logged.
bool own_page_or_refuse(framework::CommandCall& call, framework::Window& window)
{
    if (is_own_page(window))
        return true;
    call.reply.reject(std::string(not_own_page));
    return false;
}

// The shared body of both forget commands: a sign-out everywhere on the blocking pool, or false
// at once when shared sign-in is off (then no marker moves and nothing is logged).
void signin_blocking_call(const framework::Runtime& runtime, SigninOutcomeHandler then)
{
    if (!shared_signin_enabled()) {
        then(false);
        return;
    }
    run_signin_job(
        runtime, [state_dir = shared_signin::signin_state_dir()] { return signin_forget_job(state_dir); },
        std::move(then));
}

enum class RecordSource { AccessToken, Ticket };

// kavel_signin_mint and kavel_signin_share: the same frame around their two jobs.
void write_shared_record(framework::CommandCall& call, RecordSource source)
{
    auto window = calling_window_of(call);
    if (!window)
        return;
    auto secret = framework::read_string(call, source == RecordSource::AccessToken ? "access" : "ticket");
    if (!secret) {
        call.reply.reject(std::move(secret.error()));
        return;
    }
    if (!own_page_or_refuse(call, *window))
        return;
    if (!shared_signin_enabled()) {
        call.reply.resolve(false);
        return;
    }
    auto state_dir = shared_signin::signin_state_dir();
    SigninJob job = source == RecordSource::AccessToken
        ? SigninJob([state_dir, token = std::move(*secret)]() mutable {
              return signin_mint_job(state_dir, std::move(token));
          })
        : SigninJob([state_dir, ticket = std::move(*secret)]() mutable {
              return signin_adopt_job(state_dir, std::move(ticket));
          });
    run_signin_job(call.app.runtime(), std::move(job),
        [reply = std::move(call.reply)](SigninOutcome outcome) mutable { reply_outcome(reply, outcome); });
}

// After a sign-out from this page: the new marker is this page's own doing, so the watch must
// not act on it too; the page then loads again without a session.
void send_back_to_the_wall(framework::Window& window)
{
    mark_signed_out_seen(shared_signin::read_signed_out_at(shared_signin::signin_state_dir()));
    signin_log("forget: this app clears its cookies now");
    (void)window.clear_browsing_data();
    // The built-in address, not this run's override: a page that signs out here starts again
    // where a fresh launch would.
    if (auto address = platform::parse_url(builtin_panel_address()))
        (void)window.navigate(address->href());
}

} // namespace

void kavel_signin_state(framework::CommandCall& call)
{
    auto window = calling_window_of(call);
    if (!window || !own_page_or_refuse(call, *window))
        return;
    bool signed_in = false;
    if (shared_signin_enabled()) {
        auto record = shared_signin::read_shared_record(shared_signin::make_shared_signin());
        signed_in = record && record->has_value();
    }
    call.reply.resolve({ { "signed_in", signed_in } });
}

void kavel_signin_mint(framework::CommandCall& call)
{
    write_shared_record(call, RecordSource::AccessToken);
}

void kavel_signin_share(framework::CommandCall& call)
{
    write_shared_record(call, RecordSource::Ticket);
}

void kavel_signin_forget(framework::CommandCall& call)
{
    signin_blocking_call(call.app.runtime(),
        [reply = std::move(call.reply)](SigninOutcome outcome) mutable { reply_outcome(reply, outcome); });
}

void kavel_signin_forget_here(framework::CommandCall& call)
{
    auto window = calling_window_of(call);
    if (!window || !own_page_or_refuse(call, *window))
        return;
    signin_blocking_call(call.app.runtime(),
        [window = std::move(*window), reply = std::move(call.reply)](SigninOutcome outcome) mutable {
            if (outcome)
                send_back_to_the_wall(window);
            reply_outcome(reply, outcome);
        });
}

} // namespace shell
