// The shell program with shared sign-in, end to end: a launch that takes over another
// program's sign-in, the sign-in commands from the page, callers that are not the own page,
// a sign-out everywhere made by another process, and the switch that turns it all off.

#include "shared-signin/src/store/device_lock.h"
#include "shared-signin/src/store/signed_out_marker.h"
#include "tests/signin/signin_shell_fixture.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using SharedSignin = SigninShellFixture;

constexpr const char* wall_line
    = "[kavel-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall\n";

// The n-th "globals" report of the page `page` (1 for the first).
std::optional<nlohmann::json> nth_page_load(E2eWorld& world, const std::string& page, int n)
{
    int seen = 0;
    return world.wait_for_report([&](const nlohmann::json& r) {
        return r.value("kind", "") == "globals" && r.value("page", "") == page && ++seen == n;
    });
}

std::optional<std::string> session_user(E2eWorld& world, const standin::ReceivedRequest& request)
{
    httplib::Request asked;
    asked.headers.emplace("Cookie", request.header("Cookie"));
    auto session = world.standin().signin_state().browser_session_of(asked);
    return session ? std::optional(session->user_id) : std::nullopt;
}

// When anyone opened the sign-out marker in `state_dir` during the next `span`: the shell's
// poller reads it at every wake-up, and nothing else reads it meanwhile but a focus check.
std::vector<std::chrono::steady_clock::time_point> marker_reads(
    const std::filesystem::path& state_dir, std::chrono::milliseconds span)
{
    std::vector<std::chrono::steady_clock::time_point> reads;
    int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, state_dir.c_str(), IN_OPEN) < 0) {
        ADD_FAILURE() << "cannot watch " << state_dir;
        return reads;
    }
    for (auto end = std::chrono::steady_clock::now() + span;;) {
        auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready { watch, POLLIN, 0 };
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        alignas(inotify_event) char events[4096];
        ssize_t size = read(watch, events, sizeof events);
        auto at = std::chrono::steady_clock::now();
        for (ssize_t offset = 0; offset < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
            if (event->len && std::string_view(event->name) == "signed-out-at")
                reads.push_back(at);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return reads;
}

TEST_F(SharedSignin, ALaunchTakesOverTheSharedSessionUntilASignOutElsewhere)
{
    seed_record("u-shared");
    auto original = stored_record();
    // A sign-out long ago, which the launch takes as seen; the watch reads this marker.
    shared_signin::write_signed_out_at(state_dir(), 1);
    auto shell = launch_signin({}, "00");

    auto landed = nth_page_load(world, "worldloom", 1);
    ASSERT_TRUE(landed) << requests_seen() << shell->standard_error();
    EXPECT_EQ((*landed)["href"], world.builtin_panel_address());
    EXPECT_EQ((*landed)["panel_url"], world.builtin_panel_address());

    // The window opened the hand-off address, whose page gave it the session's cookies and sent
    // it on to the panel's own path.
    auto hand_offs = world.standin().requests_to("/api/sso/session");
    ASSERT_EQ(hand_offs.size(), 1u) << requests_seen();
    EXPECT_TRUE(hand_offs[0].query.starts_with("ticket=tk")) << hand_offs[0].query;
    EXPECT_TRUE(hand_offs[0].query.ends_with("&next=%2Fapp%2Fworldloom%3Fstandalone%3D1%26sv%3D1.1.0.17"));
    auto panel_loads = world.standin().requests_to("/app/worldloom");
    ASSERT_EQ(panel_loads.size(), 1u);
    EXPECT_EQ(session_user(world, panel_loads[0]), "u-shared");

    // The rotated record is what the maker's other programs find now.
    auto rotated = stored_record();
    ASSERT_TRUE(rotated && original);
    EXPECT_EQ(rotated->user_id, "u-shared");
    EXPECT_NE(rotated->refresh_token, original->refresh_token);

    // The poller looks at the marker every 1.5 seconds: never much sooner, never later. A
    // focus check in between would only split one interval.
    auto reads = marker_reads(state_dir(), 5s);
    ASSERT_GE(reads.size(), 3u);
    std::size_t regular = 0;
    for (std::size_t i = 1; i < reads.size(); ++i) {
        auto interval = reads[i] - reads[i - 1];
        EXPECT_LE(interval, 1800ms) << "read " << i;
        regular += interval >= 1300ms;
    }
    EXPECT_GE(regular, 2u);

    // Another process signs out everywhere; the poller sends the window back without cookies.
    test_support::EnvironmentChanges signout_environment;
    for (const auto& [name, value] : signin_environment("00"))
        signout_environment[name] = value;
    auto signout = test_support::run_process(
        { test_support::build_folder() + "/kavel-worldloom-test", "--kavel-signout" }, signout_environment);
    EXPECT_EQ(signout.exit_code, 0) << signout.err;
    EXPECT_EQ(signout.out, "shared sign-in: signed out (record removed)\n");

    auto back = nth_page_load(world, "worldloom", 2);
    ASSERT_TRUE(back) << requests_seen() << shell->standard_error();
    EXPECT_EQ((*back)["href"], world.builtin_panel_address());
    panel_loads = world.standin().requests_to("/app/worldloom");
    ASSERT_EQ(panel_loads.size(), 2u);
    EXPECT_EQ(panel_loads[1].header("Cookie").find("kavel_session"), std::string::npos)
        << panel_loads[1].header("Cookie");
    EXPECT_FALSE(stored_record());

    EXPECT_EQ(signin_lines(shell->standard_error()),
        "[kavel-signin] start: shared session → ticket hand-off\n" + std::string(wall_line));
    expect_no_credential_in({ shell->standard_error(), standard_output(), signout.out, signout.err });
}

TEST_F(SharedSignin, CommandsFromThePanelPage)
{
    auto& platform = world.standin().signin_state();
    std::string access = page_access_token("u-page");
    std::string ticket = page_ticket("u-page");
    nlohmann::json calls = nlohmann::json::array({
        { { "tag", "state" }, { "cmd", "kavel_signin_state" } },
        { { "tag", "mint_missing" }, { "cmd", "kavel_signin_mint" }, { "args", nlohmann::json::object() } },
        { { "tag", "mint_number" }, { "cmd", "kavel_signin_mint" }, { "args", { { "access", 5 } } } },
        { { "tag", "mint_blank" }, { "cmd", "kavel_signin_mint" }, { "args", { { "access", "  \t" } } } },
        { { "tag", "share_empty" }, { "cmd", "kavel_signin_share" }, { "args", { { "ticket", "" } } } },
        { { "tag", "mint" }, { "cmd", "kavel_signin_mint" }, { "args", { { "access", access } } } },
        { { "tag", "state_after_mint" }, { "cmd", "kavel_signin_state" } },
        { { "tag", "share" }, { "cmd", "kavel_signin_share" }, { "args", { { "ticket", ticket } } } },
        { { "tag", "state_after_share" }, { "cmd", "kavel_signin_state" } },
        { { "await", "lock_taken" } },
        { { "tag", "forget_here_busy" }, { "cmd", "kavel_signin_forget_here" } },
        { { "await", "lock_released" } },
        { { "tag", "forget_here" }, { "cmd", "kavel_signin_forget_here" } },
    });
    auto shell = launch_signin({ world.origin() + "/app/probe?" + calls_query(calls) }, std::nullopt);

    const std::string invalid = "invalid args `access` for command `kavel_signin_mint`: ";
    struct {
        const char* tag;
        nlohmann::json outcome;
    } expected[] = {
        { "state", resolved({ { "signed_in", false } }) },
        { "mint_missing", rejected(invalid + "command kavel_signin_mint missing required key access") },
        { "mint_number", rejected(invalid + "invalid type: integer `5`, expected a string") },
        { "mint_blank", rejected("bad-token") }, { "share_empty", rejected("bad-ticket") },
        { "mint", resolved(true) }, { "state_after_mint", resolved({ { "signed_in", true } }) },
        { "share", resolved(true) }, { "state_after_share", resolved({ { "signed_in", true } }) },
        // kavel_signin_forget_here replies as its page is already being replaced, so whether
        // the page lives to report the reply is a race; its effects are checked below.
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(outcome_of(*shell, e.tag), e.outcome);
    }

    // With the lock held elsewhere the sign-out fails with busy, and this page is neither
    // cleared nor sent anywhere: it goes on to its next call.
    {
        auto lock = shared_signin::acquire_device_lock(state_dir(), std::chrono::seconds(3));
        ASSERT_TRUE(lock);
        world.standin().release("lock_taken");
        auto busy = report(*shell, "call", "forget_here_busy");
        EXPECT_EQ(busy.value("error", ""), "busy") << busy.dump();
        EXPECT_EQ(busy.value("href", ""), world.origin() + "/app/probe?" + calls_query(calls));
        shared_signin::release_device_lock(*lock);
        EXPECT_TRUE(stored_record());
    }
    world.standin().release("lock_released");

    // Signed out here, the page starts again on the built-in panel address.
    auto again = nth_page_load(world, "worldloom", 1);
    ASSERT_TRUE(again) << requests_seen() << shell->standard_error();
    EXPECT_EQ((*again)["href"], world.builtin_panel_address());
    EXPECT_FALSE(stored_record());
    EXPECT_GT(shared_signin::read_signed_out_at(state_dir()), 0);
    ASSERT_EQ(world.standin().requests_to("/api/auth/logout").size(), 1u);
    // The ticket was spent by the share, whose session the sign-out ended.
    EXPECT_FALSE(platform.ticket_open(ticket));
    EXPECT_FALSE(platform.user_of_access_token(access));

    // The sign-out was this page's own: the watch, which wakes every 1.5 seconds, leaves it be.
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(signin_lines(shell->standard_error()),
        "[kavel-signin] start: own sign-in (no-record)\n"
        "[kavel-signin] mint: bad-token\n"
        "[kavel-signin] adopt: bad-ticket\n"
        "[kavel-signin] mint: shared record written\n"
        "[kavel-signin] adopt: shared record written\n"
        "[kavel-signin] forget: busy\n"
        "[kavel-signin] forget: record removed\n"
        "[kavel-signin] forget: this app clears its cookies now\n");
    EXPECT_EQ(world.standin().requests_to("/app/worldloom").size(), 1u);
    expect_no_credential_in({ shell->standard_error(), standard_output() });
}

TEST_F(SharedSignin, CallersThatAreNotTheOwnPage)
{
    std::string access = page_access_token("u-other");
    // A subdomain of the maker's domain passes the access rules, yet it is not the panel host.
    nlohmann::json calls = nlohmann::json::array({
        { { "tag", "state" }, { "cmd", "kavel_signin_state" } },
        { { "tag", "mint" }, { "cmd", "kavel_signin_mint" }, { "args", { { "access", access } } } },
        { { "tag", "mint_missing" }, { "cmd", "kavel_signin_mint" }, { "args", nlohmann::json::object() } },
        { { "tag", "share" }, { "cmd", "kavel_signin_share" },
            { "args", { { "ticket", "tk-0123456789abcdef" } } } },
        { { "tag", "forget_here" }, { "cmd", "kavel_signin_forget_here" } },
        { { "tag", "forget" }, { "cmd", "kavel_signin_forget" } },
    });
    std::string elsewhere = world.origin(E2eWorld::subdomain_host) + "/app/elsewhere?" + calls_query(calls);
    std::string panel = world.origin() + "/app/home?next=" + query_value(elsewhere);
    auto shell = launch_signin({ panel }, std::nullopt);

    struct {
        const char* tag;
        nlohmann::json outcome;
    } expected[] = {
        { "state", rejected("no") },
        { "mint", rejected("no") },
        // The host's argument error comes before the own-page check.
        { "mint_missing",
            rejected("invalid args `access` for command `kavel_signin_mint`: command kavel_signin_mint "
                     "missing required key access") },
        { "share", rejected("no") },
        { "forget_here", rejected("no") },
        // kavel_signin_forget serves any caller the access rules let through.
        { "forget", resolved(false) },
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(outcome_of(*shell, e.tag), e.outcome);
    }
    // Each new visit of that page signs out again; holding the lock lets those fail with busy,
    // so that the watch stops moving the window.
    auto lock = shared_signin::acquire_device_lock(state_dir(), std::chrono::seconds(3));
    EXPECT_TRUE(lock);

    // The marker moved on even without a record, and this process's own watch acts on it.
    EXPECT_GT(shared_signin::read_signed_out_at(state_dir()), 0);
    EXPECT_TRUE(nth_page_load(world, "home", 2)) << requests_seen() << shell->standard_error();
    EXPECT_TRUE(shell->wait_for_standard_error(
        [](const std::string& written) { return written.find(wall_line) != std::string::npos; }, 30s));
    EXPECT_TRUE(signin_lines(shell->standard_error())
                    .starts_with("[kavel-signin] start: own sign-in (no-record)\n"
                                 "[kavel-signin] forget: no record\n"
                        + std::string(wall_line)))
        << shell->standard_error();
    EXPECT_TRUE(world.standin().signin_state().user_of_access_token(access));
    EXPECT_FALSE(stored_record());
    expect_no_credential_in({ shell->standard_error(), standard_output() });
}

class SharedSigninOff : public SigninShellFixture, public testing::WithParamInterface<std::string> { };

TEST_P(SharedSigninOff, EveryCommandAnswersFalseAndTouchesNothing)
{
    seed_record("u-off");
    auto seeded = stored_record();
    auto& platform = world.standin().signin_state();
    std::string access = page_access_token("u-off");
    std::string ticket = page_ticket("u-off");
    nlohmann::json calls = nlohmann::json::array({
        { { "tag", "state" }, { "cmd", "kavel_signin_state" } },
        { { "tag", "mint" }, { "cmd", "kavel_signin_mint" }, { "args", { { "access", access } } } },
        { { "tag", "share" }, { "cmd", "kavel_signin_share" }, { "args", { { "ticket", ticket } } } },
        { { "tag", "forget" }, { "cmd", "kavel_signin_forget" } },
        { { "tag", "forget_here" }, { "cmd", "kavel_signin_forget_here" } },
    });
    auto shell = launch_signin({ world.origin() + "/app/probe?" + calls_query(calls) }, GetParam());
    EXPECT_EQ(outcome_of(*shell, "state"), resolved({ { "signed_in", false } }));
    for (const char* tag : { "mint", "share", "forget" })
        EXPECT_EQ(outcome_of(*shell, tag), resolved(false)) << tag;

    // Even with the switch off, signing out here clears the page and sends it to the built-in
    // panel address.
    auto again = nth_page_load(world, "worldloom", 1);
    ASSERT_TRUE(again) << requests_seen() << shell->standard_error();
    EXPECT_EQ(signin_lines(shell->standard_error()),
        "[kavel-signin] start: off\n"
        "[kavel-signin] forget: this app clears its cookies now\n");

    // No hand-off, no platform call, no marker, the vault as it was, the ticket unspent. The
    // sign-in wall in the page asks the platform on its own, through the web engine.
    for (const auto& request : world.standin().requests()) {
        bool from_the_wall = (request.path == "/api/entitlements/me" || request.path == "/api/sso/ticket")
            && !request.header("User-Agent").starts_with("KavelDesktop-Signin/");
        EXPECT_FALSE(request.path.starts_with("/api/") && !from_the_wall) << request.path;
    }
    EXPECT_FALSE(std::filesystem::exists(state_dir() / "signed-out-at"));
    auto stored = stored_record();
    ASSERT_TRUE(stored && seeded);
    EXPECT_EQ(*stored, *seeded);
    EXPECT_TRUE(platform.ticket_open(ticket));
    expect_no_credential_in({ shell->standard_error(), standard_output() });
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SharedSigninOff, testing::Values("0", " 0 "), [](const testing::TestParamInfo<std::string>& info) {
        return info.param == "0" ? "zero" : "zero_between_blanks";
    });

} // namespace
